# The program's help, kept in the application's own resources: the
# "Help Indicator" marks this file as the help file; MENU 100 lists the
# chapters (the last two items a separator and the index page); each
# chapter's page is the 'TEXT' of its name, its title set bold by the
# 'styl' of the same ID. The index 'indx' 128 is help-index.r.
resource 'help' 128 "Help Indicator"
  hex 00
end

resource 'MENU' 100 "Help Chapters"
  title "Help"
  item "Getting Started"
  item "Scripts"
  item "Running Experiments"
  separator
  item "Index"
end

resource 'TEXT' 1100 "Getting Started"
  file "pages/getting-started.txt"
end

resource 'TEXT' 1101 "Scripts"
  file "pages/scripts.txt"
end

resource 'TEXT' 1102 "Running Experiments"
  file "pages/running.txt"
end

# Two runs each: the title in Geneva 12 bold, the rest in Geneva 10.
resource 'styl' 1100
  hex 0002
  hex 00000000 0010 000C 0003 01 00 000C 000000000000
  hex 0000000F 000D 000A 0003 00 00 000A 000000000000
end

resource 'styl' 1101
  hex 0002
  hex 00000000 0010 000C 0003 01 00 000C 000000000000
  hex 00000007 000D 000A 0003 00 00 000A 000000000000
end

resource 'styl' 1102
  hex 0002
  hex 00000000 0010 000C 0003 01 00 000C 000000000000
  hex 00000013 000D 000A 0003 00 00 000A 000000000000
end
