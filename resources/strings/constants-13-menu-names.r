# Shell menu names: the string-constant list SHELL_MENU_NAMES, 'STR#' 13.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: __smn_ssa - File menu: save the script as
# slot 1: __smn_rvrs - File menu: revert the script
# slot 2: __smn_sf - File menu: save the file
# slot 3: __smn_sfa - File menu: save the file as
# slot 4: __smn_rvrf - File menu: revert the file
# slot 5: __smn_abtqor - Apple menu: about; the version
# slot 6: __smn_ss - File menu: save the script
# slot 7: __smn_apphelp - help item
# slot 8: __smn_br - Apple menu: bug report
# slot 9: __smn_alp - Windows menu: sort switch
# slot 10: __smn_mlf - header of the LOG file question
# slot 11: __smn_blog - button: use as the LOG file
# slot 12: __smn_btxt - button: open as text
# slot 13: __smn_mof - header of the open question
# slot 14: __smn_script - button: open as the script
# slot 15: __smn_bprj - button: keep the project
# slot 16: __smn_swicth - File menu: switch the script
# slot 17: __smn_clp - File menu: close the script
# slot 18: __smn_clscr - File menu: close the project
# slot 19: __smn_open - File menu: open
# slot 20: __smn_cuso - Options menu: custom options submenu
# slot 21: __smn_undo - Edit menu: undo
# slot 22: __smn_undot - Edit menu: undo typing
# slot 23: __smn_redot - Edit menu: redo typing
# slot 24: __smn_shutu - button: stop memory warnings

resource 'STR#' 13 "Shell menu names"
  "Save Script As..."  # 0 __smn_ssa
  "Revert Script"  # 1 __smn_rvrs
  "Save File"  # 2 __smn_sf
  "Save File As..."  # 3 __smn_sfa
  "Revert File"  # 4 __smn_rvrf
  "About Mentova %s..."  # 5 __smn_abtqor
  "Save Script"  # 6 __smn_ss
  "Mentova Help"  # 7 __smn_apphelp
  "Bug Report..."  # 8 __smn_br
  "Sort Alphabetically"  # 9 __smn_alp
  "LOG File"  # 10 __smn_mlf
  "Use as LOG"  # 11 __smn_blog
  "Open as Text"  # 12 __smn_btxt
  "Open File"  # 13 __smn_mof
  "Open Script"  # 14 __smn_script
  "Keep Project"  # 15 __smn_bprj
  "Switch Script..."  # 16 __smn_swicth
  "Close Script"  # 17 __smn_clp
  "Close Project"  # 18 __smn_clscr
  "Open..."  # 19 __smn_open
  "Custom Options"  # 20 __smn_cuso
  "Undo"  # 21 __smn_undo
  "Undo Typing"  # 22 __smn_undot
  "Redo Typing"  # 23 __smn_redot
  "Shut Up"  # 24 __smn_shutu
end
