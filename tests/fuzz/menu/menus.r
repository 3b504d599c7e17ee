# Menus for the menu targets: one with every kind of item, a submenu it
# opens, and a bar naming both and one that is missing.
resource 'MENU' 128
  title "File"
  item "New" key N
  item "Open…" key O mark check
  separator
  item "Styled" style bold style italic icon 1
  item "Recent" submenu 129
  item "Quit" key Q disabled
end

resource 'MENU' 129
  title "Recent"
  proc 0
  item "One" mark "•"
  item "Two" style underline style outline style shadow
end

resource 'MBAR' 128
  hex 0003 0080 0081 0082
end
