# The style editor's menus; 706 and 707 also serve the Positions editor.
# Mode item k is transfer mode k - 1; colour items 3 to 10 carry the names
# the style reader knows, item 12 the colour picker.
resource 'MENU' 701
  title "Mode"
  item "Copy"
  item "Or"
  item "Xor"
  item "Erase"
  item "InvertCopy"
  item "InvertOr"
  item "InvertXor"
  item "InvertErase"
  item "PatCopy"
  item "PatOr"
  item "PatXor"
  item "PatErase"
  item "NotPatCopy"
  item "NotPatOr"
  item "NotPatXor"
  item "NotPatErase"
end

# Filled with the installed fonts when the style editor starts.
resource 'MENU' 706
  title "Font"
end

resource 'MENU' 707
  title "Color"
  item "Default"
  separator
  item "Black"
  item "White"
  item "Red"
  item "Green"
  item "Blue"
  item "Cyan"
  item "Magenta"
  item "Yellow"
  separator
  item "Other…"
end
