# The attributes window's set lists ('STR#' by name): pairs of menu text
# and designator. "ODEVs" is the object's own type table, "*prefix" the
# user attribute list (attributes named with the prefix), "-" a divider,
# and any other designator a named attribute set of the designer
# configuration.

resource 'STR#' 7240 "Experiment Attribs"
  "Experiment" "Experiment"
  "User Fields" "*"
end

resource 'STR#' 7241 "Group Attribs"
  "User Fields" "*"
  "Misc" "Misc"
end

resource 'STR#' 7242 "Block Attribs"
  "User Fields" "*"
  "Misc" "Misc"
end

resource 'STR#' 7243 "TrialType Attribs"
  "Trial Type" "TrialType"
  "User Fields" "*"
end

resource 'STR#' 7244 "Event Attribs"
  "Attributes" "ODEVs"
  "Event" "Event"
end

resource 'STR#' 7245 "Stimulus Attribs"
  "Attributes" "ODEVs"
  "Event" "Event"
end
