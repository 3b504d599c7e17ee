# The movie module resident in the program, registered by name: output
# device, input device "Movie" and the action "MovieDo". The data is never
# run.
resource 'QorX' 3200 "Movie(MooV:ODEV,IDEV,ACTN)"
  hex 0000
end
