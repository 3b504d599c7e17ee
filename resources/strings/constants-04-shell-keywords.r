# Shell keywords: the string-constant list ZYM_SHELL_KEYWORDS, 'STR#' 4.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: __sgc_ex - entry listing the experiments
# slot 1: __sgc_cur - attribute: the current experiment
# slot 2: __sgc_lf - entry naming the LOG file
# slot 3: __sgc_sd - dialog list run when the script opens
# slot 4: __sgc_cd - dialog list run when the experiment is set up
# slot 5: __sgc_cd2 - dialog list run when the experiment closes
# slot 6: __sgc_cld - dialog list run when the script closes
# slot 7: __sgc_rd - dialog list run before a run
# slot 8: __sgc_pd - dialog list run before a practice run
# slot 9: __sgc_bd - dialog list run first before runs
# slot 10: __sgc_rune - dialog list after a run that ended
# slot 11: __sgc_runb - dialog list after a run broken off
# slot 12: __sgc_me - entry of script menus; header of the runner's errors
# slot 13: __sgc_prace - dialog list after a practice run that ended
# slot 14: __sgc_co - console entry
# slot 15: __sgc_pracb - dialog list after a practice run broken off
# slot 16: __sgc_res - entry naming the script's resource files
# slot 17: __sgc_dial - attribute naming the dialog module (first)
# slot 18: __sgc_dcod - attribute naming the dialog module (second)
# slot 19: __sgc_fn - attribute naming the dialog module (third)
# slot 20: __sgc_ti - attribute holding the title (first)
# slot 21: __sgc_rn - condition the edited entry must meet
# slot 22: __sgc_dataf - experiment attribute: the data file
# slot 23: __sgc_format - experiment attribute: the trials builder
# slot 24: __sgc_ch - built-in check toggle; the value it toggles
# slot 25: __sgc_dm - attribute holding the message for the module
# slot 26: __sgc_rb - dialog list run before the dialog
# slot 27: __sgc_ra - dialog list run after the dialog
# slot 28: __sgc_oa - when true the open message is shown
# slot 29: __sgc_oam - message shown before the dialog
# slot 30: __sgc_ca - when true the close message is shown
# slot 31: __sgc_cam - message shown after the dialog
# slot 32: __sgc_rfm - message shown when the range condition fails
# slot 33: __sgc_in - attribute holding the title (second); menu item text
# slot 34: __sgc_factr - format word of the factor builder
# slot 35: __sgc_mn - attribute: a menu's or item's title
# slot 36: __sgc_runfailm - message shown when the dialog fails
# slot 37: __sgc_sm - attribute: the item is a submenu
# slot 38: __sgc_ky - attribute: the command key of an item
# slot 39: __sgc_rands - experiment attribute: random seed
# slot 40: __sgc_op - entry of the custom options menu
# slot 41: __sgc_nodir - edits while the dialog runs leave the script unchanged
# slot 42: __sgc_qorext - folder of the extensions
# slot 43: __sgc_urf - compiled experiment file of real runs
# slot 44: __sgc_upf - compiled experiment file of practice runs
# slot 45: __sgc_std - module name when none is given
# slot 46: __sgc_run - run word of the run mode
# slot 47: __sgc_prac - practice word of the run mode
# slot 48: __sgc_runm - experiment attribute: run mode
# slot 49: __sgc_reset - dialog list replacing the list reset
# slot 50: __sgc_QorStdLib - name of the standard library TEXT resource

resource 'STR#' 4 "Shell keywords"
  "Experiments"  # 0 __sgc_ex
  "Current"  # 1 __sgc_cur
  "LogFile"  # 2 __sgc_lf
  "StartDialogs"  # 3 __sgc_sd
  "SetupDialogs"  # 4 __sgc_cd
  "CloseDialogs"  # 5 __sgc_cd2
  "CloseScriptDialogs"  # 6 __sgc_cld
  "RunDialogs"  # 7 __sgc_rd
  "PracticeDialogs"  # 8 __sgc_pd
  "BeforeRunDialogs"  # 9 __sgc_bd
  "RunEndDialogs"  # 10 __sgc_rune
  "RunBreakDialogs"  # 11 __sgc_runb
  "Menus"  # 12 __sgc_me
  "PracticeEndDialogs"  # 13 __sgc_prace
  "Console"  # 14 __sgc_co
  "PracticeBreakDialogs"  # 15 __sgc_pracb
  "ScriptResources"  # 16 __sgc_res
  "Dialog"  # 17 __sgc_dial
  "Editor"  # 18 __sgc_dcod
  "Function"  # 19 __sgc_fn
  "Title"  # 20 __sgc_ti
  "Range"  # 21 __sgc_rn
  "DataFile"  # 22 __sgc_dataf
  "Format"  # 23 __sgc_format
  "Check"  # 24 __sgc_ch
  "DialogMessage"  # 25 __sgc_dm
  "RunBefore"  # 26 __sgc_rb
  "RunAfter"  # 27 __sgc_ra
  "OpenAlert"  # 28 __sgc_oa
  "OpenAlertMessage"  # 29 __sgc_oam
  "CloseAlert"  # 30 __sgc_ca
  "CloseAlertMessage"  # 31 __sgc_cam
  "RangeMessage"  # 32 __sgc_rfm
  "ItemName"  # 33 __sgc_in
  "Factor"  # 34 __sgc_factr
  "MenuName"  # 35 __sgc_mn
  "FailMessage"  # 36 __sgc_runfailm
  "SubMenu"  # 37 __sgc_sm
  "Key"  # 38 __sgc_ky
  "RandomSeed"  # 39 __sgc_rands
  "CustomOptions"  # 40 __sgc_op
  "NoDirty"  # 41 __sgc_nodir
  "Mentova Extensions"  # 42 __sgc_qorext
  "RunFile"  # 43 __sgc_urf
  "PracticeFile"  # 44 __sgc_upf
  "Standard"  # 45 __sgc_std
  "Run"  # 46 __sgc_run
  "Practice"  # 47 __sgc_prac
  "RunMode"  # 48 __sgc_runm
  "ResetDialogs"  # 49 __sgc_reset
  "Standard Library"  # 50 __sgc_QorStdLib
end
