# The builder's own texts: 'STR#' 70 "Builder strings". Item n is slot n
# (the slots of src/builder_core/entry/SBxStrings.h); the order of the items is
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
  "List"  # 10 _str_LIST
  "" "" "" "" "" "" "" "" "" ""  # 11-20
  ""  # 21
  "Level"  # 22 _str_LEVEL
  "Levels"  # 23 _str_LEVELS
  "TrialType"  # 24 _str_TRIAL_TYPE
  "TrialTypes"  # 25 _str_TRIAL_TYPES
  "Table Template"  # 26 _str_TABLE
  ""  # 27
  "Event"  # 28 _str_EVENT
  "Events"  # 29 _str_EVENTS
  "Stimulus"  # 30 _str_STIMULUS
  "Stimuli"  # 31 _str_STIMULI
  "" ""  # 32-33
  "Trash"  # 34 _str_TRASH
  "" "" "" "" ""  # 35-39
  "EventType"  # 40 _str_EVENT_TYPE
  "StimType"  # 41 _str_STIM_TYPE
  "ObjectType"  # 42 _str_OBJECT_TYPE
  "Links"  # 43 _str_LINKS
  "InTrash"  # 44 _str_IN_TRASH
  ""  # 45
  "FactorLinks"  # 46 _str_FACTOR_LINKS
  "" "" "" "" ""  # 47-51
  "LinkedItems"  # 52 _str_LINKED_ITEMS
  "" "" "" "" "" "" "" "" "" ""  # 53-62
  "" "" "" "" "" "" "" "" "" ""  # 63-72
  "" ""  # 73-74
  "Weights"  # 75 _str_WEIGHTS
  "" "" "" "" "" "" "" "" "" ""  # 76-85
  ""  # 86
  "Unknown"  # 87 _str_UNKNOWN
  "" "" ""  # 88-90
  "BuilderData"  # 91 _str_BUILDER_DATA
  ""  # 92
  "%s In Script"  # 93 _tem_IN_SCRIPT
  "%s Definitions"  # 94 _tem_DEFINITIONS
  "%s Script"  # 95 _tem_NEW_SCRIPT
  "" "" ""  # 96-98
  "Default"  # 99 _str_DEFAULT_TYPE
  "" "" "" "" "" "" "" "" "" ""  # 100-109
  "The builder's lists cannot be had; choose Check Links in the Build menu."  # 110 _msg_NEED_CHECK_LINKS
  "Only experiments built from factors can be shown in the builder."  # 111 _msg_FACTOR_SCRIPTS_ONLY
  "Throw away the builder's data and rebuild it from the script?"  # 112 _msg_TOSS_OLD_ATTRIBS
  "Every object was linked correctly."  # 113 _msg_NO_OBJ_RELINK
  "Some objects were linked again."  # 114 _msg_SOME_OBJ_RELINK
  "That name cannot be used for a new object."  # 115 _msg_SIMPLE_BAD_NAME
  "No entry is named \"%s\"."  # 116 _msg_ENTRY_NF
  "" ""  # 117-118
  "The whole experiment cannot be removed."  # 119 _msg_CANT_REMOVE_WHOLE_EXP
  "An entry of that name exists already."  # 120 _msg_ENTRY_WNAME_EXISTS
  "" "" "" "" "" ""  # 121-126
  "The builder's data entry could not be made; the script cannot be used by the builder."  # 127 _msg_BAD_BD
end
