# The keyboard and mouse devices' data records. Fields lie one after
# another without padding, as the packed host records do (KeyDataRec, 558
# bytes; mouse_states, 10 bytes); the data file prints the leading fields
# under these names.

# The keys of the last poll (key values ended by 0), the saved key
# sequence, the time of the keys' event.
resource 'dfld' 10121 "Key Data Template"
  field "Key" "Integer" 21
  field "KeySequence" "Character" 512
  field "KeyTime" "Long_Integer"
end

# The button (1 down), the position in the experiment window, the time.
resource 'dfld' 10123 "Mouse Data Template"
  field "MouseButton" "Integer"
  field "MouseV" "Integer"
  field "MouseH" "Integer"
  field "MouseTime" "Long_Integer"
end
