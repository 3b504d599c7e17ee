# Script keywords: the string-constant list ZYM_SCRIPT_KEYWORDS, 'STR#' 1.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: __ZYMTag - header keyword of line 1 of a script
# slot 1: __NINCLUDE - include line, file written back (8 characters, begins with #)
# slot 2: __NRINCLUDE - include line, file never written back (8 characters, begins with #)
# slot 3: __NO_INCL_PSH - turns off the auto-appended scripts (begins with #)
# slot 4: __NHIER - comment: attributes visible to inheritance again
# slot 5: __NNOHIER - comment: attributes hidden from inheritance
# slot 6: __NBEGIN_NOLINK - comment: stop listing global entries
# slot 7: __NEND_NOLINK - comment: list global entries again
# slot 8: __RESULT - attribute whose value is the entry's value as a function
# slot 9: __EXT_RESULT - attribute naming the extension that computes the value
# slot 10: __EXT_R_MSG - sub-attribute: the message for that extension
# slot 11: __THIS_OP - the entry itself (first letter t)
# slot 12: __OWNER_OP - the owner of the entry (first letter o)
# slot 13: __TEMPORARY_ENTRY - name of temporary entries
# slot 14: __CONTENT_ATTRIB - attribute crossed by crossings made from references
# slot 15: __DEFAULT_INLINE_NAME - name of anonymous inline entries and token groups
# slot 16: __EVAL_ENTRY_NAME - name of the entries of evaluated texts
# slot 17: __APPLY_ENTRY_NAME - name of the entry made by Apply
# slot 18: __CONDITION - attribute enabling a script menu or item
# slot 19: __WEIGHTS - list attribute: item weights
# slot 20: __ACCESS - list attribute: access mode
# slot 21: __CROSSING - sub-attribute of Access: crossing modifier
# slot 22: __LOFFSET - list attribute: start item, from 1
# slot 23: __BLOCK - list attribute: uses per cycle
# slot 24: __GRIP - list attribute: repetitions in a row
# slot 25: __LINK - list attribute: list whose usage this list shares
# slot 26: __SAVECURRENTS - list attribute: history length

resource 'STR#' 1 "Script keywords"
  "#Mentova Script"  # 0 __ZYMTag
  "#include"  # 1 __NINCLUDE
  "#library"  # 2 __NRINCLUDE
  "#noappend"  # 3 __NO_INCL_PSH
  "#inherit"  # 4 __NHIER
  "#noinherit"  # 5 __NNOHIER
  "#nolinkbegin"  # 6 __NBEGIN_NOLINK
  "#nolinkend"  # 7 __NEND_NOLINK
  "Result"  # 8 __RESULT
  "ExtResult"  # 9 __EXT_RESULT
  "Message"  # 10 __EXT_R_MSG
  "this"  # 11 __THIS_OP
  "owner"  # 12 __OWNER_OP
  "<Temporary>"  # 13 __TEMPORARY_ENTRY
  "Content"  # 14 __CONTENT_ATTRIB
  "<Inline>"  # 15 __DEFAULT_INLINE_NAME
  "<Evaluate>"  # 16 __EVAL_ENTRY_NAME
  "<Apply>"  # 17 __APPLY_ENTRY_NAME
  "Condition"  # 18 __CONDITION
  "Weights"  # 19 __WEIGHTS
  "Access"  # 20 __ACCESS
  "Crossing"  # 21 __CROSSING
  "Offset"  # 22 __LOFFSET
  "Block"  # 23 __BLOCK
  "Grip"  # 24 __GRIP
  "Link"  # 25 __LINK
  "SaveCurrents"  # 26 __SAVECURRENTS
end
