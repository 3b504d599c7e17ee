# The Build menu (src/builder_core/entry/ObjectKinds.cpp): its item numbers
# are the Build menu enumerators; the active builder window appends items
# after item 10 while it is active.
resource 'MENU' 303
  title "Build"
  item "New Script…"
  separator
  item "Clean Up"
  separator
  item "Objects" submenu 250
  item "Check Links"
  item "Put In View"
  separator
  item "Empty Trash"
  item "Show Trash"
end

# The Objects submenu: item n opens the Objects list of kind n.
resource 'MENU' 250
  title "Objects"
  item "Groups"
  item "Blocks"
  item "Factors"
  item "Trial Types"
  item "Events"
  item "Stimuli"
end
