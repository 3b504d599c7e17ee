# The status pair of every builder value: how the value is given, then for
# the kinds that have one, where it comes from. Item n is fixed: the
# builder maps status codes to these positions.
resource 'MENU' 404
  title ""
  item "Literal value"
  item "Default"
  item "Vary by" submenu 242
  item "External" submenu 243
  item "Various"
  item "Other"
end

resource 'MENU' 242
  title "Vary by"
  item "Factor"
  item "Group"
  item "Block"
  item "Condition"
  item "Run mode"
end

resource 'MENU' 243
  title "External"
  item "Linked entry"
  item "Access procedure"
  item "Current object"
end

# The part of a list a value takes: item n is the part type n.
resource 'MENU' 408
  title ""
  item "Sublist"
  item "Column"
  item "Row"
end

# The sets a user attribute may copy its configured attribute from: item n
# is the set n of the attribute type dialog.
resource 'MENU' 409
  title ""
  item "Event types"
  item "Event"
  item "Action"
  item "Action types"
  item "Trial type"
  item "Experiment"
end
