// The run-time's action table and its lookups.
#include "runtime/trials/FunctionTable.h"

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/trials/BuiltinActions.h"
#include "runtime/trials/EventActions.h"
#include "runtime/trials/TrialMessages.h"

// Row order is fixed by the enum in the header and by the name slots, so a new row needs its place
// in all three. Names stay empty, and unmatched by `GetFunctionRef`, until `InitFunctionTable` has
// run. Each letter describes one parameter; the last row takes any mix and has none.
FuncTable FunctionTable[NUM_FUNCS] = {
    {RunEvent, "", 1, "e"},          {EndEvent, "", 1, "e"},          {AbortEvent, "", 1, "e"},
    {ScheduleEvent, "", 2, "es"},    {UnscheduleEvent, "", 1, "e"},   {ChanceEvent, "", 2, "eE"},
    {ShowStim, "", 2, "ee"},         {ClearStim, "", 1, "e"},         {RTFunc, "", 4, "seEs"},
    {Feedback, "", 1, "s"},          {KillAction, "", 3, "ses"},      {QuitTrial, "", 0, ""},
    {SetVar, "", 2, "EE"},           {NewVarListItem, "", 1, "E"},    {RemoveFromVarList, "", 2, "EE"},
    {AppendToVarList, "", 2, "EE"},  {CallQORXFunc, "", 32766, ""},
};
const SInt16 NumFuncs = NUM_FUNCS;

void InitFunctionTable() {
  for (SInt16 i = 0; i < NUM_FUNCS; ++i) FunctionTable[i].name = ConstantString(EM_FUNCTION_NAMES, i, "");
}

SInt16 GetFunctionRef(const char* name, QORXprocSpec* proc) {
  if (!name || !*name) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMFNIM);
    return -1;
  }
  // Row 16 has no script name of its own: it is reached only through a
  // device's or an extension's procedure, with an owner to call.
  for (SInt16 i = 0; i < QORX_FUNC; ++i)
    if (*FunctionTable[i].name && !stricmp_2(name, FunctionTable[i].name)) return i;

  // Owner 0 means that nobody offers the procedure.
  SInt32 owner = 0;
  SInt32 code = 0;
  SInt16 scriptEnable = 0;
  // The input devices are asked only when no output device has the name, so an output device wins
  // a clash.
  if (FindODEVproc(name, &owner, &code, &scriptEnable) || FindIDEVproc(name, &owner, &code)) {
    // Every outside procedure shares row 16, so `*proc` alone tells them apart. For a built-in row
    // it is left untouched.
    if (proc) *proc = QORXprocSpec{owner, code};
    return QORX_FUNC;
  }
  owner = GetQORXInGroupMessageCode(kQORXFirstTaker, 'ACTN', name, &code);
  if (owner) {
    if (proc) *proc = QORXprocSpec{owner, code};
    return QORX_FUNC;
  }
  TrialErrorf(EM_FUNCTION_MESSAGES, EMFMIFN, name);
  return -1;
}

const char* GetFunctionName(EMActionProc func_ptr) {
  // Searches by address, row 16 included: its function yields that row's own name, not the name of
  // the procedure it calls. A null pointer matches no row and is reported.
  for (const FuncTable& row : FunctionTable)
    if (func_ptr && row.ptr == func_ptr) return row.name;
  TrialErrorf(EM_FUNCTION_MESSAGES, EMFMUAF);
  return nullptr;
}
