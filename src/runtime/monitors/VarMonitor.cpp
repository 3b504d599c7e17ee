// The variable monitor: every run-time variable of the experiment's table
// with its type and value, one row each.
#include <cstdio>
#include <cstring>

#include "foundations/environment/RunEnvironment.h"
#include "runtime/monitors/MonitorManager.h"
#include "runtime/timer/Timer.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTable.h"
#include "runtime/variables/VarTypes.h"

using namespace monitor_internal;

namespace {

// The name shown for a type: arrays and lists show their element's.
const char* TypeName(SInt16 type) {
  const VarTypeRec* rec = get_type_rec(type);
  // `rec` stays that of the original type, so one level is unwrapped: an array of arrays shows the
  // inner array type's own name.
  if (rec && rec->mode == ARRAY_VAR) type = rec->info.array.element_type;
  if (rec && rec->mode == LIST_VAR) type = rec->info.list.element_type;
  const char* name = get_type_name(type);
  return name ? name : "";
}

void ValueText(const Variable& v, char* out, size_t size) {
  const VarTypeRec* rec = get_type_rec(v.type);
  // Arrays and lists are settled before the value pointer is looked at, so they get their label
  // even when it is null.
  if (rec && rec->mode == ARRAY_VAR) {
    std::snprintf(out, size, "*Array*");
    return;
  }
  if (rec && rec->mode == LIST_VAR) {
    std::snprintf(out, size, "*List*");
    return;
  }
  // A variable without storage shows an empty value; NULLTYPE passes because its case reads no
  // value.
  if (!v.value && v.type != NULLTYPE) {
    out[0] = 0;
    return;
  }
  switch (v.type) {
    case NULLTYPE: std::snprintf(out, size, "null"); break;
    case CHAR: std::snprintf(out, size, "%c", *static_cast<const char*>(v.value)); break;
    case STRING: std::snprintf(out, size, "%.29s", static_cast<const char*>(v.value)); break;
    case INT: std::snprintf(out, size, "%hd", *static_cast<const SInt16*>(v.value)); break;
    case LONGINT: std::snprintf(out, size, "%ld", static_cast<long>(*static_cast<const SInt32*>(v.value))); break;
    // The longest float text, a sign, 39 digits, the point and 6 decimals, is 47 characters and
    // fits the caller's 64 bytes.
    case FLOAT: std::snprintf(out, size, "%f", static_cast<double>(*static_cast<const float*>(v.value))); break;
    default: std::snprintf(out, size, "*Record*"); break;
  }
}

void Refresh(bool withTrial) {
  ListHandle list = var_monitor_list;
  if (!EM_Variables) {
    Redraw(var_monitor_window, list);
    return;
  }
  // The clock is read here and put back at the end, so the refresh costs the trial no time: read
  // at 5000, a 12 ms refresh ends at 5012 and the clock returns to 5000.
  const UInt32 refresh = withTrial ? GetMillisecs() : 0;
  LDoDraw(true, list);
  SInt16 row = 0;
  const SInt16 end = VarTableInfo(EM_Variables)->first_free;
  // Entry 0 is not shown, and `first_free` is the exclusive end.
  for (SInt16 i = 1; i < end; ++i) {
    const Variable& v = EM_Variables[i];
    if (v.name && v.name[0] == kConstantMark) continue;
    char value[64];
    ValueText(v, value, sizeof value);
    char line[160];
    // Fixed widths line the columns up in the monospaced font; longer names are cut at 15
    // characters and types at 10.
    std::snprintf(line, sizeof line, "%-15.15s %-10.10s %s", v.name ? v.name : "", TypeName(v.type), value);
    // `row` counts apart from `i`, so skipped constants leave no gaps.
    SetRow(list, row++, line);
  }
  // Rows left from a longer table are blanked, not removed: after 12 rows, a refresh with 9 clears
  // rows 9 to 11.
  for (SInt16 r = row; r < Rows(list); ++r) LClrCell(Cell{r, 0}, list);
  Redraw(var_monitor_window, list);
  if (withTrial) SetMillisecs(refresh);
}

}  // namespace

short init_var_monitor() {
  if (var_monitor_active) return 1;
  if (OpenMonitor(kVarMonitorDialog, update_var_monitor_proc, close_var_monitor, &var_monitor_dialog,
                  &var_monitor_window, &var_monitor_list))
    var_monitor_active = 1;
  return 1;
}

// A null trial means the refresh leaves the clock alone.
void update_var_monitor_proc(WindowPtr) { VarMonitorManager(nullptr, updateMonitor); }

void VarMonitorManager(TrialType* trial, SInt16 msg) {
  switch (msg) {
    case initMonitor:
      init_var_monitor();
      break;
    case closeMonitor:
      close_var_monitor();
      return;
    case resetMonitor:
      // A reset rereads the variables whatever the trial mode is, unlike an update.
      if (var_monitor_active && var_monitor_list) Refresh(false);
      return;
    case updateMonitor:
      break;
    default:
      return;
  }
  if (!var_monitor_active || !var_monitor_list) return;
  // Without event monitoring the rows are repainted as they stand and no variable is read.
  if (!(VelmarEnv.trialMode & MONITOR_EVENTS)) {
    Redraw(var_monitor_window, var_monitor_list);
    return;
  }
  Refresh(trial != nullptr);
}
