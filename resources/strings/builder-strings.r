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
  "List"  # 10 _str_LIST
  "" "" "" "" "" "" "" "" "" ""  # 11-20
  ""  # 21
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
  "" ""  # 35-36
  "Action"  # 37 _str_ACTION
  "" "" "" ""  # 38-41
  "ObjectType"  # 42 _str_OBJECT_TYPE
  "Links"  # 43 _str_LINKS
  "InTrash"  # 44 _str_IN_TRASH
  "" ""  # 45-46
  "FactorAttribs"  # 47 _str_FACTOR_ATTRIBS
  "GroupAttribs"  # 48 _str_GROUP_ATTRIBS
  "BlockAttribs"  # 49 _str_BLOCK_ATTRIBS
  "ExperimentAttribs"  # 50 _str_EXP_ATTRIBS
  "TrialAttribs"  # 51 _str_TRIAL_ATTRIBS
  "" "" "" "" "" "" "" "" "" ""  # 52-61
  "" "" "" "" "" "" "" "" "" ""  # 62-71
  "" "" "" "" "" "" "" "" "" ""  # 72-81
  "" "" "" ""  # 82-85
  "(no value)"  # 86 _pstr_UNKNOWN
  "Unset"  # 87 _str_UNKNOWN
  "" "" ""  # 88-90
  "BuilderData"  # 91 _str_BUILDER_DATA
  ""  # 92
  "%s In Script"  # 93 _tem_IN_SCRIPT
  "%s Definitions"  # 94 _tem_DEFINITIONS
  "" "" "" ""  # 95-98
  "Text"  # 99 _str_DEFAULT_TYPE
  "Stimulus"  # 100 _str_DEFAULT_ATTRIB
  ""  # 101
  "GetToks"  # 102 _str_GET_TOKS
  "Access"  # 103 _str_ACCESS
  "GetCurrent"  # 104 _str_GET_CURRENT
  "FactorAttrib"  # 105 _str_FACTOR_ATTRIB
  "ListAttrib"  # 106 _str_LIST_ATTRIB
  "BlockAttrib"  # 107 _str_BLOCK_ATTRIB
  "GroupAttrib"  # 108 _str_GROUP_ATTRIB
  "TrialAttrib"  # 109 _str_TRIAL_ATTRIB
  "" "" "" "" ""  # 110-114
  "That name cannot be used for a new object."  # 115 _msg_SIMPLE_BAD_NAME
  "" "" "" "" ""  # 116-120
  "The designer configuration holds a text too long for its place: \"%.150s\"."  # 121 _msg_BT_STRING_TOO_LONG
  "The designer configuration has no attribute definition 'attr' named \"%.100s\"."  # 122 _msg_ATTR_DESC_NF
  "The designer configuration has no attribute set 'othr' named \"%.100s\"."  # 123 _msg_COULDNT_FIND_OTHER
  "No cell order module is registered under the name \"%.100s\"; the order cannot be used."  # 124 _msg_ORDER_QORX_NF
  "No cell deletion module is registered under the name \"%.100s\"; the procedure cannot be used."  # 125 _msg_DELETE_QORX_NF
  "There are too many submenus; some keyword menus are left out."  # 126 _msg_TOO_MANY_UTIL_SUBS
  "The builder's data entry could not be made; the script cannot be used by the builder."  # 127 _msg_BAD_BD
  "" "" "" "" "" "" "" "" "" ""  # 128-137
  "" "" "" ""  # 138-141
  "The attribute list of \"%.100s\" has a definition with more than three parts; the extra parts are ignored."  # 142 _msg_ATTRIB_DEF_LIST_ERR
end
