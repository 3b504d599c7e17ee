# Shell messages: the string-constant list ZYM_SHELL_MESSAGES, 'STR#' 3.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: __sgm_nes - console text without a current experiment
# slot 1: __sgm_cfs - console label of the script name
# slot 2: __sgm_app - LOG keyword of the program-start line (read back)
# slot 3: __sgm_els - LOG keyword of the experiment-loaded line (read back)
# slot 4: __sgm_comms - LOG keyword of a comment block
# slot 5: __sgm_asks - save question; the script file name
# slot 6: __sgm_attribnf - evaluator: AttribNotFound
# slot 7: __sgm_autonf - autoload file missing; the designation
# slot 8: __sgm_backnf - unknown background task
# slot 9: __sgm_badunk - unlinking an unlinked menu
# slot 10: __sgm_bdlog - bad LOG entry
# slot 11: __sgm_changq - project script change question
# slot 12: __sgm_chghead - change report header; the script file name
# slot 13: __sgm_cntfil - occurrence count: whole file
# slot 14: __sgm_cntsel - occurrence count: selection
# slot 15: __sgm_contsrep - going live replaces edits
# slot 16: __sgm_cpf - settings file with a project
# slot 17: __sgm_cps - prompt of the script or project chooser
# slot 18: __sgm_deflog - default LOG file name
# slot 19: __sgm_ed - header of editor messages
# slot 20: __sgm_ahs - script already in the project
# slot 21: __sgm_editf - editor status text
# slot 22: __sgm_edofile - editor open failed; the file name
# slot 23: __sgm_eenf - no experiments entry
# slot 24: __sgm_nexpa - chosen file has no experiments; the file name
# slot 25: __sgm_entrysx - evaluator: a script entry; the name
# slot 26: __sgm_eos - settings file open error; the name, the code
# slot 27: __sgm_errof - editor read error; the code
# slot 28: __sgm_errolog - LOG file open failed
# slot 29: __sgm_cfnf - project script missing; the file name
# slot 30: __sgm_ffs - prompt to locate a moved script; the file name
# slot 31: __sgm_ednte - menu item without entry; the name
# slot 32: __sgm_loce - prompt to add a script
# slot 33: __sgm_nsb - button: clear the start-up script
# slot 34: __sgm_msb - button: make the start-up script
# slot 35: __sgm_dial - header of dialog messages
# slot 36: __sgm_rng - default text for a failed range condition
# slot 37: __sgm_dcod - module not found; the module name
# slot 38: __sgm_dcode - module error; the error number, the module name
# slot 39: __sgm_unkd - unknown module message; the module name, the message
# slot 40: __sgm_mig - invalid entry
# slot 41: __sgm_esavef - editor save error; the code
# slot 42: __sgm_eval - editor button: evaluate
# slot 43: __sgm_evalerr - evaluator transcript label after a failure
# slot 44: __sgm_unkn - console value that can't be read
# slot 45: __sgm_evalh - evaluator greeting; the version
# slot 46: __sgm_evalone - evaluator: single-mode marker line
# slot 47: __sgm_evalres - evaluator transcript label after success
# slot 48: __sgm_scrdis - script reading suspended
# slot 49: __sgm_fcnt - statistics of the file; characters, words, lines
# slot 50: __sgm_somewr - warning level: some warnings
# slot 51: __sgm_fewwr - warning level: few warnings
# slot 52: __sgm_fconts - save destination open failed
# slot 53: __sgm_ffte - prompt of the text file chooser
# slot 54: __sgm_donta - autoload box title with nothing loaded
# slot 55: __sgm_chks - title of the check-run report window
# slot 56: __sgm_sts - first line of the check report; seconds (float), trials
# slot 57: __sgm_evtsw - title of the event list window
# slot 58: __sgm_unableo - compiled file not found
# slot 59: __sgm_fndn - help window button
# slot 60: __sgm_fntex - not a TEXT file
# slot 61: __sgm_helerr - header of help messages
# slot 62: __sgm_helimis - help index missing
# slot 63: __sgm_helpwrongv - help file of another version
# slot 64: __sgm_helti - help window title; its number
# slot 65: __sgm_hfnam - help file name; the version
# slot 66: __sgm_hfnf - help file open failed
# slot 67: __sgm_hlpsel - help window button
# slot 68: __sgm_illop - evaluator: IllegalOp
# slot 69: __sgm_intmode - status text of the live script window
# slot 70: __sgm_intsre - replace count; the count
# slot 71: __sgm_intvers - notebook status; the version
# slot 72: __sgm_inval - evaluator: InvalidRef
# slot 73: __sgm_ldassc - editor button: load as script
# slot 74: __sgm_logc - title word of LOG comment windows
# slot 75: __sgm_memwr - header of memory warnings
# slot 76: __sgm_menus - header of menu messages
# slot 77: __sgm_mnf - bad menu token; the text
# slot 78: __sgm_new_e_str - evaluator: new entry; the name
# slot 79: __sgm_newlf - prompt of the LOG file dialog
# slot 80: __sgm_nohelp - help search without hit; the search text
# slot 81: __sgm_noot - title of the evaluator window
# slot 82: __sgm_nosc - name of the empty script
# slot 83: __sgm_occs - occurrence count; the count, the search text, where
# slot 84: __sgm_plh - prompt of the help file chooser
# slot 85: __sgm_prcno - project open failed; the name, the volume
# slot 86: __sgm_prev - help window button
# slot 87: __sgm_qor - console title (length-prefixed)
# slot 88: __sgm_redefent - evaluator: scratch entry replaced; the name
# slot 89: __sgm_reff - evaluator: RefFailed
# slot 90: __sgm_reinit - editor button of the live script
# slot 91: __sgm_resfil - settings file name
# slot 92: __sgm_rnoo - script resource file open failed; the token
# slot 93: __sgm_rofile - editor status text
# slot 94: __sgm_rss - revert question
# slot 95: __sgm_sanact - activation refused; the name
# slot 96: __sgm_sao - settings file busy
# slot 97: __sgm_sas - prompt of the save-as dialog
# slot 98: __sgm_save - editor button: save
# slot 99: __sgm_sct - label of the help tools box
# slot 100: __sgm_sct2 - change report title; the report number
# slot 101: __sgm_sdfile - prompt of the data file dialog
# slot 102: __sgm_sectsr - help index heading
# slot 103: __sgm_selcnt - statistics of the selection; characters, words, lines
# slot 104: __sgm_sfa - prompt of the editor save-as dialog
# slot 105: __sgm_sfq - editor close question; the file name
# slot 106: __sgm_small - evaluator: ListTooSmall
# slot 107: __sgm_sntset - evaluator: CantSetTok or ReplacePastEnd
# slot 108: __sgm_sorhea - header of help search messages
# slot 109: __sgm_srf - editor revert question
# slot 110: __sgm_sso - project module still secured
# slot 111: __sgm_ssor - resource file module still secured
# slot 112: __sgm_statshead - statistics report; the file name, the two lines
# slot 113: __sgm_svco - LOG comment close question
# slot 114: __sgm_svdnads - editor button: use as the script
# slot 115: __sgm_syntaxe - evaluator: unparsable text
# slot 116: __sgm_texts - title of the statistics window
# slot 117: __sgm_thfnf - file not found
# slot 118: __sgm_tolf - LOG file question; the file name
# slot 119: __sgm_leht - list library error text; the error code
# slot 120: __sgm_lebt - list library error header; where
# slot 121: __sgm_tools - label of the tools box
# slot 122: __sgm_tos - script question with a script loaded; the file name
# slot 123: __sgm_tsop - script question with a project loaded; the file name
# slot 124: __sgm_asna - duplicate active experiment; the name
# slot 125: __sgm_unknownerr - evaluator: other error; the code
# slot 126: __sgm_nsip - new name used in the project
# slot 127: __sgm_ENL3 - experiment name too long
# slot 128: __sgm_texn - dialog list token without entry; the token
# slot 129: __sgm_xresc - unknown result message; the module name, the message
# slot 130: __sgm_xrescon - result code not an X code; the module name, the message
# slot 131: __sgm_unknownstr - evaluator: no value or unknown error
# slot 132: __sgm_onats - no OPTN record
# slot 133: __sgm_form_c - run window label of the format
# slot 134: __sgm_tottr - run window label of the trial count
# slot 135: __sgm_tcomp - run window label of compiled trials
# slot 136: __sgm_nextcol - run window label of the next trial
# slot 137: __sgm_untitle - base name of new editor windows
# slot 138: __sgm_wbetlow - memory back from critical
# slot 139: __sgm_wcrit - memory critical
# slot 140: __sgm_wlow - memory low
# slot 141: __sgm_wok - memory recovered
# slot 142: __sgm_zoomcli - zoom client missing
# slot 143: - - unused
# slot 144: - - unused
# slot 145: - - unused
# slot 146: - - unused
# slot 147: - - unused
# slot 148: - - unused
# slot 149: - - unused
# slot 150: - - unused
# slot 151: - - unused
# slot 152: - - unused
# slot 153: __sgm_lognocq - closing a LOG comment with no LOG file open
# slot 154: __sgm_bugrttem - bug report template missing
# slot 155: __sgm_bungrpt - bug report title; the report number
# slot 156: __sgm_mnloop - a submenu chain leads back to itself; the title
# slot 157: __sgm_nosubid - no submenu ID is free; the title
# slot 158: __sgm_dlgrun - a dialog list reaches an entry whose dialog is running; the entry name
# slot 159: __sgm_inccy - a script includes a file being scanned; the file name
# slot 160: __sgm_expos - an experiment beyond position 255; the name
# slot 162: __sgm_lognoc - a LOG comment with no LOG file open
# slot 163: __sgm_logwrc - a LOG comment whose write failed
# slot 164: __sgm_evalname - evaluator: a defined name of 50 characters or more; the name

resource 'STR#' 3 "Shell messages"
  "No experiment selected"  # 0 __sgm_nes
  "Script:"  # 1 __sgm_cfs
  "Application"  # 2 __sgm_app
  "ExperimentLoaded"  # 3 __sgm_els
  "Comments"  # 4 __sgm_comms
  "Save changes to \"%.200s\"?"  # 5 __sgm_asks
  "Attribute not found."  # 6 __sgm_attribnf
  "The start-up file \"%.200s\" can't be found."  # 7 __sgm_autonf
  "No background task has that number."  # 8 __sgm_backnf
  "The menu has no link record."  # 9 __sgm_badunk
  "The LOG file entry names no usable file."  # 10 __sgm_bdlog
  "The project's scripts have changed. Update the project?"  # 11 __sgm_changq
  "Changes to \"%.200s\""  # 12 __sgm_chghead
  "in the whole file"  # 13 __sgm_cntfil
  "in the selection"  # 14 __sgm_cntsel
  "The window's unsaved edits will be replaced by the script. Go on?"  # 15 __sgm_contsrep
  "A settings file can't be opened while a project is open."  # 16 __sgm_cpf
  "Choose a script or project:"  # 17 __sgm_cps
  "Mentova.log"  # 18 __sgm_deflog
  "Editor"  # 19 __sgm_ed
  "This script is already part of the project."  # 20 __sgm_ahs
  "Editing file"  # 21 __sgm_editf
  "Unable to open \"%.200s\"."  # 22 __sgm_edofile
  "The script has no experiments entry."  # 23 __sgm_eenf
  "\"%.200s\" defines no experiments."  # 24 __sgm_nexpa
  "The script entry \"%.100s\" can't be replaced."  # 25 __sgm_entrysx
  "Error opening \"%.200s\" (%d)."  # 26 __sgm_eos
  "Error %d reading the file."  # 27 __sgm_errof
  "Unable to open the LOG file."  # 28 __sgm_errolog
  "The project's script \"%.200s\" can't be found."  # 29 __sgm_cfnf
  "Where is \"%.100s\"?"  # 30 __sgm_ffs
  "The menu item \"%.200s\" names no entry."  # 31 __sgm_ednte
  "Choose a script to add to the project:"  # 32 __sgm_loce
  "No Start-up Script"  # 33 __sgm_nsb
  "Make Start-up Script"  # 34 __sgm_msb
  "Dialog Error"  # 35 __sgm_dial
  "The value is out of range."  # 36 __sgm_rng
  "The dialog module \"%.100s\" can't be found."  # 37 __sgm_dcod
  "Error %d loading the dialog module \"%.100s\"."  # 38 __sgm_dcode
  "The dialog module \"%.100s\" doesn't know the message \"%.100s\"."  # 39 __sgm_unkd
  "The entry is no longer valid."  # 40 __sgm_mig
  "Error %d saving the file."  # 41 __sgm_esavef
  "Evaluate"  # 42 __sgm_eval
  "Error: "  # 43 __sgm_evalerr
  "???"  # 44 __sgm_unkn
  "# Mentova %s evaluator. Type an expression and press Enter.\r"  # 45 __sgm_evalh
  "#1"  # 46 __sgm_evalone
  "Result: "  # 47 __sgm_evalres
  "Script reading is suspended; resume it in the editor's menu first."  # 48 __sgm_scrdis
  "Text: %d characters, %d words, %d lines"  # 49 __sgm_fcnt
  "Only some warnings will be shown."  # 50 __sgm_somewr
  "Hardly any warnings will be shown; errors may go unnoticed."  # 51 __sgm_fewwr
  "Unable to open the destination file."  # 52 __sgm_fconts
  "Choose a text file:"  # 53 __sgm_ffte
  "Don't open anything at start"  # 54 __sgm_donta
  "Check Results"  # 55 __sgm_chks
  "Run time: %.1f seconds, %d trials compiled."  # 56 __sgm_sts
  "Events"  # 57 __sgm_evtsw
  "Unable to find the compiled experiment file."  # 58 __sgm_unableo
  "Find"  # 59 __sgm_fndn
  "The file is not a text file."  # 60 __sgm_fntex
  "Help Error"  # 61 __sgm_helerr
  "The help index is missing."  # 62 __sgm_helimis
  "The help file belongs to another version of Mentova."  # 63 __sgm_helpwrongv
  "Help %d"  # 64 __sgm_helti
  "Mentova %s Help"  # 65 __sgm_hfnam
  "Unable to open the help file."  # 66 __sgm_hfnf
  "Select"  # 67 __sgm_hlpsel
  "Illegal operation."  # 68 __sgm_illop
  "Live script"  # 69 __sgm_intmode
  "%d replaced."  # 70 __sgm_intsre
  "Mentova %s notebook"  # 71 __sgm_intvers
  "Invalid reference."  # 72 __sgm_inval
  "Load as Script"  # 73 __sgm_ldassc
  "LOG Comment"  # 74 __sgm_logc
  "Memory Warning"  # 75 __sgm_memwr
  "Menus"  # 76 __sgm_menus
  "The menu token \"%.200s\" is neither an entry nor a separator."  # 77 __sgm_mnf
  "New entry \"%.100s\"."  # 78 __sgm_new_e_str
  "Choose the LOG file:"  # 79 __sgm_newlf
  "\"%.100s\" was not found in the help."  # 80 __sgm_nohelp
  "Notebook"  # 81 __sgm_noot
  "Untitled Script"  # 82 __sgm_nosc
  "%d occurrences of \"%.100s\" %s"  # 83 __sgm_occs
  "Locate the help file:"  # 84 __sgm_plh
  "Unable to open the project \"%.200s\" (volume %d)."  # 85 __sgm_prcno
  "Previous"  # 86 __sgm_prev
  "Mentova"  # 87 __sgm_qor
  "Entry \"%.100s\" redefined."  # 88 __sgm_redefent
  "Reference failed."  # 89 __sgm_reff
  "Reinitialize"  # 90 __sgm_reinit
  "Mentova Settings"  # 91 __sgm_resfil
  "Unable to open the resource file \"%.200s\"."  # 92 __sgm_rnoo
  "Read-only file"  # 93 __sgm_rofile
  "Revert to the saved script and lose your changes?"  # 94 __sgm_rss
  "Another active experiment is named \"%.100s\"."  # 95 __sgm_sanact
  "The settings file is already open for writing."  # 96 __sgm_sao
  "Save the script as:"  # 97 __sgm_sas
  "Save"  # 98 __sgm_save
  "Help"  # 99 __sgm_sct
  "Changes %d"  # 100 __sgm_sct2
  "Choose the data file:"  # 101 __sgm_sdfile
  "Sections of the help:\r"  # 102 __sgm_sectsr
  "Selection: %d characters, %d words, %d lines"  # 103 __sgm_selcnt
  "Save File As"  # 104 __sgm_sfa
  "Save changes to \"%.200s\" before closing?"  # 105 __sgm_sfq
  "List too small."  # 106 __sgm_small
  "The token can't be set."  # 107 __sgm_sntset
  "Help Search"  # 108 __sgm_sorhea
  "Revert to the saved file and lose your changes?"  # 109 __sgm_srf
  "An extension of the project is still in use; its file stays open."  # 110 __sgm_sso
  "An extension of a resource file is still in use; the file stays open."  # 111 __sgm_ssor
  "Statistics of \"%.200s\"\r%s\r%s\r"  # 112 __sgm_statshead
  "Save the comment to the LOG file?"  # 113 __sgm_svco
  "Use as Script"  # 114 __sgm_svdnads
  "Syntax error."  # 115 __sgm_syntaxe
  "Text Statistics"  # 116 __sgm_texts
  "The file can't be found."  # 117 __sgm_thfnf
  "\"%.200s\" is a LOG file. Use it as the LOG file?"  # 118 __sgm_tolf
  "Memory error: %hd"  # 119 __sgm_leht
  "%s Error"  # 120 __sgm_lebt
  "Tools"  # 121 __sgm_tools
  "\"%.200s\" is a script. Open it as the script?"  # 122 __sgm_tos
  "\"%.200s\" is a script. Open it instead of the project?"  # 123 __sgm_tsop
  "An experiment named \"%.100s\" is already active in the project."  # 124 __sgm_asna
  "(error %d)"  # 125 __sgm_unknownerr
  "That experiment name is already used in the project."  # 126 __sgm_nsip
  "Experiment names are at most 39 characters; the name was cut."  # 127 __sgm_ENL3
  "The dialog list names \"%.100s\", which is no entry."  # 128 __sgm_texn
  "The module \"%.100s\" doesn't know the result message \"%.100s\"."  # 129 __sgm_xresc
  "The module \"%.100s\" answers the result message \"%.100s\" with no result code."  # 130 __sgm_xrescon
  "No value."  # 131 __sgm_unknownstr
  "This file has no options record to save into."  # 132 __sgm_onats
  "Format: "  # 133 __sgm_form_c
  "Total trials: "  # 134 __sgm_tottr
  "Compiled: "  # 135 __sgm_tcomp
  "Next: "  # 136 __sgm_nextcol
  "untitled"  # 137 __sgm_untitle
  "Memory is still low, but no longer critical."  # 138 __sgm_wbetlow
  "Memory is critically low. Save your work and quit."  # 139 __sgm_wcrit
  "Memory is low. Close some windows or scripts."  # 140 __sgm_wlow
  "Memory is sufficient again."  # 141 __sgm_wok
  "The window has no zoom record."  # 142 __sgm_zoomcli
  ""  # 143: unused
  ""  # 144: unused
  ""  # 145: unused
  ""  # 146: unused
  ""  # 147: unused
  ""  # 148: unused
  ""  # 149: unused
  ""  # 150: unused
  ""  # 151: unused
  ""  # 152: unused
  "No LOG file is open, so the comment cannot be written. Keep its window open? (No closes it and drops the comment.)"  # 153 __sgm_lognocq
  "The bug report template is missing."  # 154 __sgm_bugrttem
  "Bug Report %d"  # 155 __sgm_bungrpt
  "The submenu \"%.200s\" leads back to a menu being built; it is left out."  # 156 __sgm_mnloop
  "No menu number is free for the submenu \"%.200s\"; it is left out."  # 157 __sgm_nosubid
  "The dialog of \"%.100s\" is running already; the list passes over it."  # 158 __sgm_dlgrun
  "\"%.200s\" includes itself; the include is passed over."  # 159 __sgm_inccy
  "\"%.100s\" stands beyond the 255th experiment of its script and is left out."  # 160 __sgm_expos
  "\"%.200s\" holds control bytes; it is opened read-only so that saving cannot turn them into tabs."  # 161 __sgm_ctlbytes
  "No LOG file is open: the comment stays in its window."  # 162 __sgm_lognoc
  "The comment could not be written to the LOG file; it stays in its window."  # 163 __sgm_logwrc
  "The name \"%.60s...\" is too long for an entry (at most 49 characters)."  # 164 __sgm_evalname
end
