# The about box's credits, scrolled slowly under the logo's window, and
# their styles: count, then per run its start (4 bytes), height, ascent,
# font, face, filler, size and colour.
resource 'TEXT' 507 "Mentova Credits"
  "Mentova\r"
  "Written for the people who design and run experiments.\r\rScript engine, run-time and shell\rThe Mentova team\r\rStimulus devices\rThe Mentova team\r\rThanks to every experimenter who sent a script that broke it.\r"
end

resource 'styl' 507 "Mentova Credits"
  hex 0002 0000 0000 0010 000D 0003 0100 000C 2000 2000 8000 0000 0008 000C 0009 0003
  hex 0000 0009 0000 0000 0000
end
