# Keyword submenus of the script editor: 'tmnu' (named by an attribute
# definition) and 'imnu' (named by an input device type) name the 'MENU'
# resources that become submenus: a count, then per menu its name and a
# text not used; a count of 0 names the menu of the resource's own name.
# The menus' IDs here are replaced when they are installed.

resource 'tmnu' 128 "Style"
  short 0
end

resource 'MENU' 1100 "Style"
  title "Styles"
  item "Bold"
  item "Italic"
  item "Underline"
end

resource 'tmnu' 129 "Position"
  short 1
  pstring "Positions" ""
end

resource 'MENU' 1101 "Positions"
  title "Positions"
  item "Center"
  item "Top"
  item "Bottom"
end

resource 'imnu' 128 "Key"
  short 1
  pstring "Key Conditions" ""
end

resource 'MENU' 1102 "Key Conditions"
  title "Key Conditions"
  item "Key(\"a\")"
  item "AnyKey"
  item "Release"
end

resource 'imnu' 129 "Mouse"
  short 1
  pstring "Mouse Conditions" ""
end

resource 'MENU' 1103 "Mouse Conditions"
  title "Mouse Conditions"
  item "Click"
  item "Release"
end
