# The default small icon of iconified windows (129): a document window
# with its title bar. It is the builder's experiment icon too, which the
# builder finds by the experiment's type name. 'ics#' is the 16 by 16
# image, then its mask, two bytes a row.
resource 'ics#' 129 "Experiment"
  hex 0000 7FFE 7FFE 4002 4002 4FF2 4002 47F2
  hex 4002 4FF2 4002 4002 4002 7FFE 0000 0000
  hex 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000
end
