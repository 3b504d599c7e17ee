# When the experimenter is warned that a subject name was run before (the
# grouping window's pop-up, src/builder_factors/setup/GroupingWindow): item
# n writes the n-th "RestrictAlert" word, so the items keep these places.
resource 'MENU' 418
  title "Warn"
  item "Always"
  item "Another Experiment"
  item "Once per Script Load"
  item "Once per Application Load"
  item "Never"
end
