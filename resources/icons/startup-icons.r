# Small icons of the start-up row: the application (136), autoload
# cancelled by Option (139), no extensions folder (145). 'ics#' is the
# 16 by 16 image, then its mask, two bytes a row.
resource 'ics#' 136 "Application"
  hex 0000 7FFE 4002 581A 542A 524A 518A 500A
  hex 500A 500A 500A 4002 4002 7FFE 0000 0000
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF
end

resource 'ics#' 139 "No Autoload"
  hex 0000 03C0 0C30 1008 2804 2404 4202 4102
  hex 4082 4042 2024 2014 1008 0C30 03C0 0000
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF
end

resource 'ics#' 145 "No Extensions"
  hex 0000 0000 7C00 8200 81FC 8002 A00A 9012
  hex 8822 8442 8282 8102 8282 7FFC 0000 0000
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF
end
