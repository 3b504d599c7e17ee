# The shell's menus. Item numbers are fixed: the program reaches items by
# number, so keep separators where they are.
resource 'MENU' 299
  title apple
  item "About Mentova…"
  item "Mentova Help"
  item "Report a Bug…"
  separator
end

resource 'MENU' 300
  title "File"
  item "New Project…"
  item "Open…" key O
  item "Close Script"
  separator
  item "New" key N
  item "Edit File…"
  item "Open Selection" key D
  item "Edit This"
  separator
  item "Save" key S
  item "Save As…"
  item "Save a Copy As…"
  item "Revert"
  separator
  item "Page Setup…"
  item "Print…" key P
  separator
  item "Quit" key Q
end

resource 'MENU' 301
  title "Edit"
  item "Undo" key Z
  separator
  item "Cut" key X
  item "Copy" key C
  item "Paste" key V
  item "Clear"
  item "Duplicate"
  item "Select All" key A
  separator
  item "Find…" key F
  item "Find Again" key G
  item "Enter Selection" key E
  item "Replace"
  item "Replace and Find"
  item "Replace All"
  separator
  item "New"
  item "Import…"
  separator
  item "Options" submenu 253
end

resource 'MENU' 302
  title "Run"
  item "Run" key R
  item "Practice"
  item "Build Trials"
  item "Run Text"
  item "Run Window"
end

resource 'MENU' 304
  title "Windows"
  item "Console"
  item "View Experiment"
  item "Subject Information"
  item "Tools Palette"
  item "Hierarchy"
  item "Cell Selection"
  item "Table Active"
  item "Help"
  item "Trials"
  item "Evaluator"
  separator
  item "Zoom"
  item "Iconify"
  item "Close"
end

resource 'MENU' 306
  title "Utilities"
  item "Scripts…"
  item "Switch…"
  separator
  item "Evaluate This"
  item "Evaluate Again"
  separator
  item "Tools" submenu 255
  separator
  item "Change LOG…"
  item "LOG Comment…"
  item "View LOG"
  separator
  item "Change Data File…"
  item "View Data File"
  separator
  item "Edit Notes"
  separator
  item "Re-initialise"
  item "Show Changes"
end

resource 'MENU' 253
  title "Options"
  item "General…"
  item "Experiment…"
  item "Editor…"
  item "Builder…"
  item "Graphics…"
  item "Custom" submenu 252
  separator
  item "Save as Defaults"
end

resource 'MENU' 254
  title "Help Sections"
  item "Find in Help…"
  separator
  item "Contents"
  item "Scripts"
  item "Experiments"
  item "Running"
end

resource 'MENU' 255
  title "Tools"
  item "Insert Keyword"
end

# Keyword menus the editor offers; 234 to 236 are filled by the builder.
resource 'MENU' 216
  title "Attributes"
  item "Title"
  item "Format"
  item "Condition"
  item "Check"
  item "Key"
  item "Dialog"
  item "Function"
  item "SubMenu"
end
