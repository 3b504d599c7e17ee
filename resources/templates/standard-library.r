# The standard library: script text appended to every script read. It
# holds nothing yet; the shell names it first among the appended texts.
resource 'TEXT' 1000 "Standard Library"
  "\r"
end
