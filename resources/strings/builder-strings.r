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
  "Super Block"  # 6 _str_SUPER_BLOCK
  "Blocks"  # 7 _str_BLOCKS
  "Factor"  # 8 _str_FACTOR
  "Factors"  # 9 _str_FACTORS
  "List"  # 10 _str_LIST
  "Lists"  # 11 _str_LISTS
  "" "" "" "" "" "" "" "" "" ""  # 12-21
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
  "Attribute"  # 32 _str_ATTRIBUTE
  "Attributes"  # 33 _str_ATTRIBUTES
  "Trash"  # 34 _str_TRASH
  ""  # 35
  "Conditions"  # 36 _str_CONDITIONS
  "Action"  # 37 _str_ACTION
  "Actions"  # 38 _str_ACTIONS
  "Trial"  # 39 _str_TRIAL
  "EventType"  # 40 _str_EVENT_TYPE
  "StimType"  # 41 _str_STIM_TYPE
  "ObjectType"  # 42 _str_OBJECT_TYPE
  "Links"  # 43 _str_LINKS
  "InTrash"  # 44 _str_IN_TRASH
  ""  # 45
  "FactorLinks"  # 46 _str_FACTOR_LINKS
  "FactorAttribs"  # 47 _str_FACTOR_ATTRIBS
  "GroupAttribs"  # 48 _str_GROUP_ATTRIBS
  "BlockAttribs"  # 49 _str_BLOCK_ATTRIBS
  "ExperimentAttribs"  # 50 _str_EXP_ATTRIBS
  "TrialTypeAttribs"  # 51 _str_TRIAL_ATTRIBS
  "LinkedItems"  # 52 _str_LINKED_ITEMS
  "Duration"  # 53 _str_DURATION
  "Onset"  # 54 _str_START_REF
  "EventName"  # 55 _str_EVENT_NAME
  "InputType"  # 56 _str_INPUT_TYPE
  "ViewDuration"  # 57 _str_VIEW_DURATION
  "PasteAlias"  # 58 _str_PASTE_ALIAS
  "LayoutPos"  # 59 _str_LAYOUT_POS
  "Current"  # 60 _str_CURRENT
  "DisplayData"  # 61 _str_DISPLAY_DATA
  "BlockDisplayData"  # 62 _str_BLOCK_DISPLAY_DATA
  "FactorDisplayData"  # 63 _str_FACTOR_DISPLAY_DATA
  "TrialDisplayData"  # 64 _str_TRIAL_DIAPLY_DATA
  "AttribsDisplayData"  # 65 _str_ATTRIBS_DIAPLY_DATA
  "EventDisplayData"  # 66 _str_EVENT_DISPLAY_DATA
  ""  # 67
  "Cycles"  # 68 _str_CYCLES
  "BlockCount"  # 69 _str_BLOCK_COUNT
  "FixedCycles"  # 70 _str_FIXED_CYCLES
  "TrialCount"  # 71 _str_TRIAL_COUNT
  "ScaleBlocks"  # 72 _str_SCALE_BLOCKS
  "BlockMult"  # 73 _str_BLOCK_MULT
  "Access"  # 74 _str_ACCESS_TYPE
  "Weights"  # 75 _str_WEIGHTS
  "Sequential"  # 76 _str_val_SEQ
  "Random"  # 77 _str_val_RAND
  "RRandom"  # 78 _str_val_RRAND
  "Anonymous Block"  # 79 _pstr_ANONYMOUS_BLOCK
  "" "" "" "" "" ""  # 80-85
  "(no value)"  # 86 _pstr_UNKNOWN
  "Unset"  # 87 _str_UNKNOWN
  "" "" ""  # 88-90
  "BuilderData"  # 91 _str_BUILDER_DATA
  ""  # 92
  "%s In Script"  # 93 _tem_IN_SCRIPT
  "%s Definitions"  # 94 _tem_DEFINITIONS
  "%s Script"  # 95 _tem_NEW_SCRIPT
  "%s copy %d"  # 96 _tem_COPY_NUM
  "%s copy"  # 97 _tem_COPY
  ""  # 98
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
  "The builder's lists cannot be had; choose Check Links in the Build menu."  # 110 _msg_NEED_CHECK_LINKS
  "Only experiments built from factors can be shown in the builder."  # 111 _msg_FACTOR_SCRIPTS_ONLY
  "Throw away the builder's data and rebuild it from the script?"  # 112 _msg_TOSS_OLD_ATTRIBS
  "Check Links found every object correctly linked."  # 113 _msg_NO_OBJ_RELINK
  "Check Links repaired the links of some objects."  # 114 _msg_SOME_OBJ_RELINK
  "That name cannot be used for a new object."  # 115 _msg_SIMPLE_BAD_NAME
  "No entry is named \"%s\"."  # 116 _msg_ENTRY_NF
  ""  # 117
  "\"%s\" cannot be used as the name of a %s."  # 118 _msg_BAD_NAME
  "The whole experiment cannot be removed."  # 119 _msg_CANT_REMOVE_WHOLE_EXP
  "An entry of that name exists already."  # 120 _msg_ENTRY_WNAME_EXISTS
  "The designer configuration holds a text too long for its place: \"%.150s\"."  # 121 _msg_BT_STRING_TOO_LONG
  "The designer configuration has no attribute definition 'attr' named \"%.100s\"."  # 122 _msg_ATTR_DESC_NF
  "The designer configuration has no attribute set 'othr' named \"%.100s\"."  # 123 _msg_COULDNT_FIND_OTHER
  "No cell order module is registered under the name \"%.100s\"; the order cannot be used."  # 124 _msg_ORDER_QORX_NF
  "No cell deletion module is registered under the name \"%.100s\"; the procedure cannot be used."  # 125 _msg_DELETE_QORX_NF
  "There are too many submenus; some keyword menus are left out."  # 126 _msg_TOO_MANY_UTIL_SUBS
  "The builder's data entry could not be made; the script cannot be used by the builder."  # 127 _msg_BAD_BD
  "%s is already linked to %s."  # 128 _msg_ALREADY_CONNECTED
  "%s cannot be linked under %s, which lies below it or is itself."  # 129 _msg_LINK_LOOP
  "That object is in the trash; recover it before editing it."  # 130 _msg_CANT_EDIT_TRASH
  "" "" "" "" ""  # 131-135
  "The factor %s named in %s is not a factor of this object. Keep the reference?"  # 136 _msg_UNKNWON_FACTOR
  "The list already has an attribute named \"%.100s\"; choose another name."  # 137 _msg_NAME_USED
  "There are no factors for %s yet. Create one, or use a file's columns?"  # 138 _msg_NO_FACTORS
  "The attribute set list \"%.100s\" is missing from the application; the window opens without sets."  # 139 _msg_SET_LIST_MISSING
  "" ""  # 140-141
  "The attribute list of \"%.100s\" has a definition with more than three parts; the extra parts are ignored."  # 142 _msg_ATTRIB_DEF_LIST_ERR
  "The factor already has a field named \"%.100s\"; choose another name."  # 143 _msg_FIELD_NAME_IN_USE
  "There is no trial type, block, group or experiment to hold a new factor for this object."  # 144 _msg_NO_PLACE_TO_GO
  "\"%.100s\" is the name of a standard event attribute; using it for a field can confuse the two. Use it anyway?"  # 145 _msg_STD_ATTRIB_NAME
  "%s is gone; its window closes."  # 146 _msg_ENTRY_DISAPPEARED
  "This condition list holds values that are not conditions. Replace them all with Never?"  # 147 _msg_BAD_CONDITION_STATE
  ""  # 148
  "An action description is damaged from this point on. Delete the rest?"  # 149 _msg_ERR_IN_ACTION_DESC
  "This action takes no parameters."  # 150 _msg_ACTION_TAKES_NO_PARAMS
  "A preview runs one table cell: choose one cell, or none, in the factor table."  # 151 _msg_BAD_CELL_SEL
  "" "" "" "" "" ""  # 152-157
  "This block is not in the current experiment, so it cannot be previewed."  # 158 _msg_CANT_PREVIEW_BLK
  "Groups are assigned by the entry \"%s\"; create it first (Subject Information)."  # 159 _msg_FIRST_DO_SUB_I
  "Groups cannot be assigned without the entry \"%s\"."  # 160 _msg_CANT_UPDATE_GRP
  "" "" "" "" "" "" "" "" "" ""  # 161-170
  "" "" "" "" ""  # 171-175
  "\"%s\" and \"%s\" own each other in a loop; the layout leaves out the link from the first to the second."  # 176 _msg_CIRCULAR_LINK
  "The builder does not know the kind of the object \"%s\"; it is shown as an unknown object."  # 177 _msg_UNKNOWN_OBJ
  "No free name was found for a pasted object; nothing was pasted."  # 178 _msg_PASTE_NO_NAME
  "The builder objects on the clipboard are damaged; nothing was pasted."  # 179 _msg_PASTE_DAMAGED
  "LayoutWindow"  # 180 _str_LAYOUT_WINDOW
  "" "" "" "" "" "" "" "" "" ""  # 181-190
  "" "" "" "" "" "" "" "" ""  # 191-199
  "There is no current experiment."  # 200 _msg_NO_CURRENT_EXP
  "The experiment has no groups to index by."  # 201 _msg_EXPERIMENT_HAS_NO_GRPS
  "There is no subject information entry \"%s\". Create one?"  # 202 _msg_SUB_INFO_ENTRY_NE
  "There is no subject number entry. Create one so that subjects are counted and grouped?"  # 203 _msg_SET_UP_SNG_QUES
  "Create the subject number entry?"  # 204 _msg_SET_UP_SNG_QUES_SHORT
  "There is no subject name item. Create one so that subjects are counted %s?"  # 205 _msg_SET_UP_SNAME_QUES
  "The subject name is not logged. Log it so that subjects are counted %s?"  # 206 _msg_LOG_SN_QUES
  "That name holds a double quote or a line end and cannot be written into an expression."  # 207 _msg_NAME_CANT_BE_QUOTED
  "This value holds several items and cannot be typed into the row; click it to edit it."  # 208 _msg_CANNOT_EDIT_IT
  "Delete this attribute from this object only, or from every object of its kind?"  # 209 _msg_DELETE_ALL_OR_ONE
  "The factor cannot be moved into or out of that set."  # 210 _msg_NO_MOD_HERE
  "%s Position"  # 211 _tem_POSITION
  "\"%s\" counts from the end of an event that lasts until the trial ends, so it never starts."  # 212 _msg_LINKED_TO_TRIAL_END
  "This trial type is not in the current experiment, so it cannot be previewed."  # 213 _msg_NO_PREVIEW_TEMPLATE
  "Open all %d selected objects' windows?"  # 214 _msg_SURE_OPEN_N_WINDS
  "\"%s\" and \"%s\" cannot be connected."  # 215 _msg_BAD_CONNECT
  "The factor table of this template holds values. Turning it into a plain template removes them."  # 216 _msg_WARN_TRANSFORM
  "The transform tool turns a trial-type template into a factor-table template and back."  # 217 _msg_TRANSFORM_USE
  "File List"  # 218 _str_FILE_LIST
  "undefined"  # 219 _pstr_UNDEFINED
  "The factor \"%s\" has %ld levels; the window shows the first %ld."  # 220 _msg_TOO_MANY_LEVELS
  "This item's type has no set-up editor to run again."  # 221 _msg_CANT_DEFINED
  "The name \"%s\" is already used here."  # 222 _msg_GRID_NAME_USED
  "A level or set name cannot contain \"_\": it separates the parts of cell names."  # 223 _msg_GRID_BAD_SYM
  "A set name can have at most 48 characters: the trials find its cells by no more of it."  # 224 _msg_GRID_SET_NAME_LONG
  "The items logged at one time are listed together: drop a log row among that time's other log rows, and other rows outside them."  # 225 _msg_ALL_LOG_TOGETHER
  "The event \"%s\" does not take stimuli of the type \"%s\"."  # 226 _msg_EVENT_NO_ACCEPT_TYPE
  "The factor \"%s\" is already a factor here."  # 227 _msg_GRID_FNAME_USED
  "\"%s\" is already one of this template's factors."  # 228 _msg_CONNECT_AS_REG
  "Put the new factor under the selected level?"  # 229 _msg_QUES_CREATE_NESTED
  "This item is not a whole number, so a modulo may not compare its values as meant. Set a modulo anyway?"  # 230 _msg_MODULO_WARNING
  "The factor \"%s\" has %ld levels, the most a factor can hold: no level was added."  # 231 _msg_MOST_LEVELS
  "A set needs a name: its cells are found by it."  # 232 _msg_SET_NAME_EMPTY
end
