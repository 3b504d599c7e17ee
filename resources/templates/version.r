# The program's version: 'vers' 1 (major, minor, stage, pre-release,
# region, short text, long text). The start-up message is shown once per
# short text.
resource 'vers' 1
  hex 01 00 80 00 0000
  hex 03 312E30                                   # "1.0"
  hex 0C 312E302C204D656E746F7661                 # "1.0, Mentova"
end
