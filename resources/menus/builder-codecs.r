# The builder's pop-up menus of durations and access types. Item n is the
# code n the builder reads and writes; the separators hold their places.
resource 'MENU' 402
  title "Duration"
  item "Milliseconds"
  item "Trial end"
  item "Self-terminate"
  item "Input-terminated"
  item "Various"
  separator
  item "Default"
  separator
  item "Factored"
  item "Linked"
  item "Other"
  item "List"
  separator
  item "Schedule end"
end

resource 'MENU' 405
  title "Access"
  item "Sequential"
  item "Random"
  item "Random with replacement"
  separator
  item "Forced sequential"
  item "Forced random"
  separator
  item "Independent random"
  item "Least-used random"
end

# The group and block windows read the access type without its crossing.
resource 'MENU' 414
  title "Access"
  item "Sequential"
  item "Random"
  item "Random with replacement"
end
