# The factor-list windows' small icons ('ics#': the 16 by 16 image, then
# its mask, two bytes a row): 189 a member of a Latin-square partition.

resource 'ics#' 189 "Latin Member"
  hex 0000 7FFE 4002 4802 4802 4802 4802 4802
  hex 4802 4802 4FE2 4002 4002 7FFE 0000 0000
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF
end
