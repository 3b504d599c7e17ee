# Alert sound names: the string-constant list BEEP_NAMES, 'STR#' 12.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: - - alert sound name
# slot 1: - - alert sound name
# slot 2: - - alert sound name
# slot 3: - - alert sound name
# slot 4: - - alert sound name
# slot 5: - - alert sound name

resource 'STR#' 12 "Alert sound names"
  "Simple Beep"  # 0
  "Indigo"  # 1
  "Quack"  # 2
  "Sosumi"  # 3
  "Wild Eep"  # 4
  "Droplet"  # 5
end
