# The sound input device's data record (sound_states): the clock of the
# last sound end it reported. No field is printed.
resource 'dfld' 10150 "Sound Data Template"
  field "SoundTime" "Long_Integer"
end
