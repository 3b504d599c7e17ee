# The pop-up menus of the builder's crossing and set-up forms. Item n
# stands for code n of the form, so the items keep these places; items 7
# and 9 of the set-index menu are separators.

# Crossing types of a set (the "Types" words); 8 and 12 are spare codes.
resource 'MENU' 407
  title "Crossing"
  item "Normal"
  item "Between Subjects"
  item "Latin Square"
  item "List"
  item "Use"
  item "Use and Reset"
  item "Static"
  item "-" disabled
  item "Normal Block"
  item "Between Block"
  item "Latin Block"
  item "-" disabled
  item "Omit"
end

# Access types of a set (the "AccessTypes" words); 7 is a spare code.
resource 'MENU' 415
  title "Access"
  item "Random"
  item "Cycle Random"
  item "Random with Replacement"
  item "Block Random"
  item "Sequential"
  item "Least Used Random"
  item "-" disabled
  item "Factor"
end

# What a set's index counts (the "Indices" expressions).
resource 'MENU' 416
  title "Index"
  item "Subject Number"
  item "Run Number"
  item "Run in Group"
  item "Subject Count"
  item "Run Count"
  item "Group"
  item "-" disabled
  item "Custom…"
  item "-" disabled
  item "Default"
end

# When a subject-information item is asked or logged: item = time index + 1.
resource 'MENU' 769
  title "When"
  item "Never"
  item "Open Script or Project"
  item "Open Experiment"
  item "Run"
  item "Practice"
  item "End of Run"
  item "End of Practice"
end
