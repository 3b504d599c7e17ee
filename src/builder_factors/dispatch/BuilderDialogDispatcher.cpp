// The builder's small editors as one resident extension module: the
// messages it answers and the table from editor code (the caller's `who`)
// to editor. Its registration string is a row of the in-code table.
#include <cstring>

#include "builder_core/attributes/EntryLinkDialogs.h"
#include "builder_factors/dispatch/BuilderDialogDispatcher.h"
#include "builder_factors/dispatch/ChoiceLists.h"
#include "builder_factors/dispatch/NewListDialogs.h"
#include "builder_layout/actions/ActionListWindow.h"
#include "builder_layout/actions/ConditionActionWindow.h"
#include "builder_layout/choosers/ActionTypeChooser.h"
#include "builder_layout/events/EventDurationDialog.h"
#include "builder_layout/events/EventNameWriter.h"
#include "builder_layout/trial/StimuliWindow.h"
#include "runtime/extensions/DCODParams.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/QORX.h"

namespace {

// The result of the editor `who` on `entry` with the message text; 1 for
// the editors that report nothing, 0 for a code without an editor.
short RunEditor(SInt32 who, EntryRef* entry, char* text) {
  switch (who) {
    case 'ACTS':
      return DoActionsDialog(entry, text);
    case 'ACTL':
      return DoActionsListDialog(entry, text);
    case 'GACT':
      DoGetActionDialog(entry, text);
      return 1;
    case 'EVTS':
      return WriteEventName(entry, text);
    case 'EDUR':
      return DoDurationDialog(entry, text);
    case 'STMI':
      DoStimuliDialog(entry);
      return 1;
    case 'ENTN':
      return GetAndWriteEntryName(entry);
    case 'INPD':
      return DoIdevChoiceDialog(entry, text);
    case 'TMRS':
      return DoTimersChoiceDialog(entry);
    case 'ITMS':
      return DoNewListDialog(entry, text);
    case 'DNTD':
      return DoNumberTypeDialog(entry, text);
    default:  // 'SofC', 'DSII', 'SEQP' have no editor
      return 0;
  }
}

}  // namespace

SInt16 DoBuilderExtPatch(SInt32 mssg, SInt16, void* data, SInt32 who) {
  char text[256] = "";
  switch (mssg) {
    case kQORXFunc:
      return 0;  // no message table: every message comes to the main
    case kQORXInit:
    case kQORXDeinit:
      return 1;
    case kQORXStringMessage:
      SaveMessageAndMakeCode(static_cast<GetMsgCodeStruct*>(data), who);
      return 1;
    case kQORXDialogCode:
      break;
    default:
      if (!LoadMessageString(mssg, who, text)) return 0;
      break;
  }
  auto* params = static_cast<DCODParams*>(data);
  if (!params) return 0;
  params->returnValue = RunEditor(who, params->entry, text);
  return 1;
}
