# Record templates of the run-time's built-in types: "Point" makes the type
# Point and "RT" the type Response. Fields are laid out one after another
# without padding, so each template must match the host record it
# describes field by field.

# A screen point: vertical, then horizontal (the platform's Point).
resource 'dfld' 128 "Point"
  field "v" "Integer"
  field "h" "Integer"
end

# One recorded response, the host's DataRecord: six Integers, the time,
# then the 8-byte pointer to the input devices' data at offset 16, as two
# Long_Integer halves (low half first on this little-endian host), since
# no built-in type is 8 bytes wide and an array field would renumber the
# built-in types. Response is therefore 24 bytes, sizeof(DataRecord).
resource 'dfld' 129 "RT"
  field "Trial" "Integer"
  field "PutUpByEvent" "Integer"
  field "DuringEvent" "Integer"
  field "RemovedByEvent" "Integer"
  field "RelativeEvent" "Integer"
  field "Label" "Integer"
  field "time" "Long_Integer"
  field "IDEVdata" "Long_Integer"
  field "IDEVdataHigh" "Long_Integer"
end
