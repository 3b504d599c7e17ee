# Run-time action names: the string-constant list EM_FUNCTION_NAMES, 'STR#' 7.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: RUN_EVENT - action: run an event
# slot 1: END_EVENT - action: end an event
# slot 2: ABORT_EVENT - action: abort an event
# slot 3: SCHEDULE_EVENT - action: schedule an event
# slot 4: UNSCHEDULE_EVENT - action: unschedule an event
# slot 5: CHANCE_EVENT - action: run an event by chance
# slot 6: SHOW_STIM - action: show a stimulus
# slot 7: CLEAR_STIM - action: clear a stimulus
# slot 8: RT - action: record a response time
# slot 9: FEEDBACK - action: feedback
# slot 10: REMOVE_ACT - action: remove an action
# slot 11: QUIT_TRIAL - action: end the trial
# slot 12: SET_VAR - action: set a variable
# slot 13: NEW_LIST_ITEM - action: new list item
# slot 14: REMOVE_FROM_LIST - action: remove from a list
# slot 15: APPEND_TO_LIST - action: append to a list
# slot 16: QORX_FUNC - action: call an extension

resource 'STR#' 7 "Run-time action names"
  "RunEvent"  # 0 RUN_EVENT
  "EndEvent"  # 1 END_EVENT
  "AbortEvent"  # 2 ABORT_EVENT
  "ScheduleEvent"  # 3 SCHEDULE_EVENT
  "UnscheduleEvent"  # 4 UNSCHEDULE_EVENT
  "ChanceEvent"  # 5 CHANCE_EVENT
  "ShowStim"  # 6 SHOW_STIM
  "ClearStim"  # 7 CLEAR_STIM
  "RT"  # 8 RT
  "Feedback"  # 9 FEEDBACK
  "KillAction"  # 10 REMOVE_ACT
  "QuitTrial"  # 11 QUIT_TRIAL
  "SetVar"  # 12 SET_VAR
  "NewListItem"  # 13 NEW_LIST_ITEM
  "RemoveFromList"  # 14 REMOVE_FROM_LIST
  "AppendToList"  # 15 APPEND_TO_LIST
  "Extension"  # 16 QORX_FUNC
end
