# The builder's own texts: 'STR#' 70 "Builder strings". Item n is slot n
# (the slots of src/builder_core/SBxStrings.h); the order of the items is
# what binds them to the code. Slots the builder's code does not read yet
# are empty; its later work fills them in place.

resource 'STR#' 70 "Builder strings"
  "Builder"  # 0 _SB_ERROR
  "Object"  # 1 _str_OBJECT
  "Experiment"  # 2 _str_EXPERIMENT
  "Group"  # 3 _str_GROUP
  "Groups"  # 4 _str_GROUPS
  "Block"  # 5 _str_BLOCK
  ""  # 6
  "Blocks"  # 7 _str_BLOCKS
  "Factor"  # 8 _str_FACTOR
  "Factors"  # 9 _str_FACTORS
  "" "" "" "" "" "" "" "" "" "" "" ""  # 10-21
  "Level"  # 22 _str_LEVEL
  "Levels"  # 23 _str_LEVELS
  "TrialType"  # 24 _str_TRIAL_TYPE
  "TrialTypes"  # 25 _str_TRIAL_TYPES
  "Table"  # 26 _str_TABLE
  ""  # 27
  "Event"  # 28 _str_EVENT
  "Events"  # 29 _str_EVENTS
  "Stimulus"  # 30 _str_STIMULUS
  "Stimuli"  # 31 _str_STIMULI
  "" ""  # 32-33
  "Trash"  # 34 _str_TRASH
  "" "" "" "" "" "" ""  # 35-41
  "ObjectType"  # 42 _str_OBJECT_TYPE
  "Links"  # 43 _str_LINKS
  "InTrash"  # 44 _str_IN_TRASH
  "" "" "" "" "" "" "" "" "" ""  # 45-54
  "" "" "" ""  # 55-58
  "LayoutPos"  # 59 _str_LAYOUT_POS
  ""  # 60
  "LayoutWindow"  # 61 _str_LAYOUT_WINDOW
  "" "" ""  # 62-64
  "" "" "" "" "" "" "" "" "" ""  # 65-74
  "" "" "" "" "" "" "" "" "" ""  # 75-84
  "" ""  # 85-86
  "Unknown"  # 87 _str_UNKNOWN
  "" "" ""  # 88-90
  "BuilderData"  # 91 _str_BUILDER_DATA
  ""  # 92
  "%s In Script"  # 93 _tem_IN_SCRIPT
  "%s Definitions"  # 94 _tem_DEFINITIONS
  "" "" "" "" "" "" "" "" "" ""  # 95-104
  "" "" "" "" "" "" "" "" "" ""  # 105-114
  "That name cannot be used for a new object."  # 115 _msg_SIMPLE_BAD_NAME
  "" "" "" "" "" "" "" "" "" "" ""  # 116-126
  "The builder's data entry could not be made; the script cannot be used by the builder."  # 127 _msg_BAD_BD
  "" "" "" "" "" "" "" "" "" "" "" ""  # 128-139
  "" "" "" "" "" "" "" "" "" "" "" ""  # 140-151
  "" "" "" "" "" "" "" "" "" "" "" ""  # 152-163
  "" "" "" "" "" "" "" "" "" "" "" ""  # 164-175
  "\"%s\" and \"%s\" own each other in a loop; the layout leaves out the link from the first to the second."  # 176 _msg_CIRCULAR_LINK
  "The builder does not know the kind of the object \"%s\"; it is shown as an unknown object."  # 177 _msg_UNKNOWN_OBJ
end
