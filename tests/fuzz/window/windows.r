# Window templates: bounds, procID, visible, goAway, refCon, title.
resource 'WIND' 128
  hex 0028 0028 00C8 0118   # bounds 40 40 200 280
  hex 0000 0100 0100        # document window, visible, close box
  hex 0000 002A             # refCon
  hex 08 556E 7469 746C 6564  # "Untitled"
end

resource 'WIND' 129
  hex 0030 0010 0060 00F0 0010 0000 0000 0000 0000 00  # a plain box, hidden, no title
end
