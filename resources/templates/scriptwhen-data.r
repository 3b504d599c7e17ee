# The script-condition device's data record (ScriptState): the clock of the
# last evaluation that could fire. No field is printed.
resource 'dfld' 10135 "ScriptIDEV Data Template"
  field "time" "Long_Integer"
end
