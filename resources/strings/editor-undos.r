# The Edit menu's undo texts of the script editor: items 0-6 undo typing,
# cut, paste, clear, shift, comment and a keyword-menu insertion; items
# 7-13 redo them. Found by its name.
resource 'STR#' 1300 "Editor Undos"
  "Undo Typing"
  "Undo Cut"
  "Undo Paste"
  "Undo Clear"
  "Undo Shift"
  "Undo Comment"
  "Undo Insert"
  "Redo Typing"
  "Redo Cut"
  "Redo Paste"
  "Redo Clear"
  "Redo Shift"
  "Redo Comment"
  "Redo Insert"
end
