# The empty script set up while nothing is loaded: it is read under the
# name of shell message __sgm_nosc, which no file of the folder holds.
resource 'TEXT' 1002 "Untitled Script"
  "\r"
end
