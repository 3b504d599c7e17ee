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
  "" ""  # 26-27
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
  "" "" "" "" "" "" "" "" "" ""  # 55-64
  "" "" "" "" "" "" "" "" "" ""  # 65-74
  "Weights"  # 75 _str_WEIGHTS
  "" "" "" "" "" "" "" "" ""  # 76-84
  "" ""  # 85-86
  "UNKNOWN"  # 87 _str_UNKNOWN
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
  "" "" "" "" "" "" "" "" "" ""  # 128-137
  "" "" "" "" "" "" "" "" "" ""  # 138-147
  "" "" "" "" "" "" "" "" "" ""  # 148-157
  "" "" "" "" "" "" "" "" "" ""  # 158-167
  "" "" "" "" "" "" "" "" "" ""  # 168-177
  "" "" "" "" "" "" "" "" "" ""  # 178-187
  "" "" "" "" "" "" "" "" "" ""  # 188-197
  "" ""  # 198-199
  "There is no current experiment."  # 200 _msg_NO_CURRENT_EXP
  "The experiment has no groups to index by."  # 201 _msg_EXPERIMENT_HAS_NO_GRPS
  "There is no subject information entry \"%s\". Create one?"  # 202 _msg_SUB_INFO_ENTRY_NE
  "There is no subject number entry. Create one so that subjects are counted and grouped?"  # 203 _msg_SET_UP_SNG_QUES
  "Create the subject number entry?"  # 204 _msg_SET_UP_SNG_QUES_SHORT
  "There is no subject name item. Create one so that subjects are counted %s?"  # 205 _msg_SET_UP_SNAME_QUES
  "The subject name is not logged. Log it so that subjects are counted %s?"  # 206 _msg_LOG_SN_QUES
  "That name holds a double quote or a line end and cannot be written into an expression."  # 207 _msg_NAME_CANT_BE_QUOTED
end
