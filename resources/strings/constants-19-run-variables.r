# Run-time variable messages: the string-constant list EM_VARIABLE_MESSAGES, 'STR#' 19.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: EMVMTNVN - variable name of the trial number (read by name)
# slot 1: EMVMRSTNN - variable: first trial of the run
# slot 2: EMVMRNTN - variable: trials of the run
# slot 3: EMVMBSTNN - variable: first trial of the block
# slot 4: EMVMBNTN - variable: trials of the block
# slot 5: EMVMRN - variable: the recorded responses
# slot 6: EMVMRLTN - type name of the response list
# slot 7: EMVMVNAAOL - indexed item; the expression
# slot 8: EMVMEPE - bad operand; the expression
# slot 9: EMVMNSVFP - unknown variable; the name
# slot 10: EMVMIFS - selector no name; the expression
# slot 11: EMVMIFS2 - unknown field; the field, the expression
# slot 12: EMVMSVNAR - selection; the expression
# slot 13: EMVMUP - parenthesis; the expression
# slot 14: EMVMEE - evaluation error with context; the message, the context
# slot 15: EMVMEENC - evaluation error without context; the message
# slot 16: EMVMEBE - expression stack error
# slot 17: EMVMEUO - program error: operator code
# slot 18: EMVMEUT - program error: operand type
# slot 19: EMVMDBZE - division by zero
# slot 20: EMVMAIMB - index type
# slot 21: EMVMAIOOB - array index
# slot 22: EMVMLROOB - list index
# slot 23: EMVMTINAF - program error: type index
# slot 24: EMVMCRAC - assignment to a constant
# slot 25: EMVMCRAOV - assignment to a read-only variable
# slot 26: EMVMCCVT - incompatible types; destination type, destination, source type
# slot 27: EMVMCCUV - undefined source
# slot 28: EMVMCCTNT - undefined target
# slot 29: EMVMTCE - impossible conversion
# slot 30: EMVMUTRSIV - text unreadable; the text, the type name
# slot 31: EMVMUTCVTS - program error: value to text
# slot 32: EMVMVTF - the variable table is full; its number of variables
# slot 33: EMVMLIRA - a list inside a record or array; the type name
# slot 34: EMVMTTB - a type too large to lay out; the type name
# slot 35: EMVMNDFLD - program error: a record template missing or damaged; its name
# slot 36: EMVMUSBF - a USB Button Box query without a value; the command
# slot 37: EMVMNTL - a number literal beyond 32 bits; its text
# slot 38: EMVMETL - an expression too long or nested too deeply; the expression
# slot 39: EMVMNVTD - a declared variable without "type"; the entry's name
# slot 40: EMVMUGCAT - an array type without a readable "count"; the extended name
# slot 41: EMVMUMTD - a type description that names nothing; the extended name
# slot 42: EMVMUWV - write-back found no entry of the variable's name; the name
# slot 43: EMVMDVD - a declared variable whose name is taken; the name

resource 'STR#' 19 "Run-time variable messages"
  "TrialNum"  # 0 EMVMTNVN
  "RunStartTrial"  # 1 EMVMRSTNN
  "RunNumTrials"  # 2 EMVMRNTN
  "BlockStartTrial"  # 3 EMVMBSTNN
  "BlockNumTrials"  # 4 EMVMBNTN
  "Responses"  # 5 EMVMRN
  "ResponseList"  # 6 EMVMRLTN
  "\"%.200s\" is no array or list."  # 7 EMVMVNAAOL
  "An operand must be a name or a parenthesis in \"%.200s\"."  # 8 EMVMEPE
  "There is no variable named \"%.100s\"."  # 9 EMVMNSVFP
  "A field selector must be a name in \"%.200s\"."  # 10 EMVMIFS
  "There is no field \"%.100s\" in \"%.200s\"."  # 11 EMVMIFS2
  "\"%.200s\" is no record or list."  # 12 EMVMSVNAR
  "Unbalanced parentheses in \"%.200s\"."  # 13 EMVMUP
  "%s\r(in %.200s)"  # 14 EMVMEE
  "%s"  # 15 EMVMEENC
  "Malformed expression."  # 16 EMVMEBE
  "Unknown operator."  # 17 EMVMEUO
  "Unknown type in an operation."  # 18 EMVMEUT
  "Division by zero."  # 19 EMVMDBZE
  "An array index must be a whole number."  # 20 EMVMAIMB
  "Array index out of range."  # 21 EMVMAIOOB
  "List index out of range."  # 22 EMVMLROOB
  "Type index is no field."  # 23 EMVMTINAF
  "Can't assign to a constant."  # 24 EMVMCRAC
  "Can't assign to a read-only variable."  # 25 EMVMCRAOV
  "The %.100s variable %.100s can't take a %.100s."  # 26 EMVMCCVT
  "Conversion of an undefined value."  # 27 EMVMCCUV
  "Conversion to the undefined type."  # 28 EMVMCCTNT
  "That conversion is not possible."  # 29 EMVMTCE
  "Unable to read \"%.100s\" as a %.100s."  # 30 EMVMUTRSIV
  "Unable to convert the value to text."  # 31 EMVMUTCVTS
  "The experiment's variable table is full (%d variables)."  # 32 EMVMVTF
  "A list can't be a field of a record or an element of an array or list (type %.100s)."  # 33 EMVMLIRA
  "The type %.100s is too large."  # 34 EMVMTTB
  "The record template \"%.100s\" is missing or damaged."  # 35 EMVMNDFLD
  "The USB Button Box gave no value for %.100s; 0 is used."  # 36 EMVMUSBF
  "The number %.100s is too large."  # 37 EMVMNTL
  "The expression is too long or nested too deeply: \"%.200s\"."  # 38 EMVMETL
  "No variable type declared for \n%s"  # 39 EMVMNVTD
  "Unable to get count for array type %s"  # 40 EMVMUGCAT
  "Unable to make type definition from: \r %s"  # 41 EMVMUMTD
  "Unable to write variable \"%s\" to script: No such entry."  # 42 EMVMUWV
  "The variable \"%.100s\" is declared twice."  # 43 EMVMDVD
end
