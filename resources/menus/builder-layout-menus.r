# The graphic layout's item pop-ups. The trash's menu; an object's menu,
# whose first three texts are filled with the object's kind word.
resource 'MENU' 410
  title "Trash"
  item "Open Trash"
  item "Empty Trash"
end

resource 'MENU' 411
  title "Object"
  item "Edit %s"
  item "Edit %s Attribs"
  item "Edit %s Tables & Lists"
  separator
  item "Select Owned Objects"
end
