# The until menus of the condition/action pairs window: item n is the
# code n the window reads and writes; the separators hold their places.
resource 'MENU' 412
  title "Until"
  item "Always"
  item "Force one"
  item "Force all"
  separator
  item "End of"
end

resource 'MENU' 413
  title "Until"
  item "Always"
  item "Force one"
  item "Force all"
  separator
  item "End of trial"
end

# The base of the event submenu: the event names are appended after it.
resource 'MENU' 245
  title "Events"
  item "Trial"
  separator
end
