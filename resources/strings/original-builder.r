# The Original builder's own texts: 'STR#' 4121 "Original builder strings".
# Item n is slot n (the os_ slots of src/trials/original/OriginalStrings.h);
# the order of the items is what binds them to the code.
#
# slot 0: os_HEADER - header of the builder's messages
# slot 1-4: os_OPTIMIZE_* - the console's optimisation text
# slot 5-6: os_MODE_* - the console's count-mode text
# slot 7: os_NO_DEVICE - an event type that names no output device; the type
# slot 8: os_NO_BLOCK - block mode selects no block; the trial number

resource 'STR#' 4121 "Original builder strings"
  "Trials Builder"  # 0 os_HEADER
  "Optimization: All"  # 1 os_OPTIMIZE_ALL
  "Optimization: Trials only"  # 2 os_OPTIMIZE_TRIALS
  "Optimization: Events only"  # 3 os_OPTIMIZE_EVENTS
  "Optimization: None"  # 4 os_OPTIMIZE_NONE
  "Mode: Block (set block mults)"  # 5 os_MODE_BLOCK
  "Mode: Direct (set trial counts)"  # 6 os_MODE_DIRECT
  "'ODEV' not found for type \"%s\"."  # 7 os_NO_DEVICE
  "No block for trial %hd: every block count is 0."  # 8 os_NO_BLOCK
end
