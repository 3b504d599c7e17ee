// The table of part kinds.
#include "toolkit/kernel/PartKinds.h"

#include "toolkit/kernel/ChoiceParts.h"
#include "toolkit/kernel/FieldParts.h"

namespace {

// Binds the part kinds to their procedures, so that the kernel can drive a part without knowing
// its kind. The rows are filled by position, so entries must keep the member order of PartKind;
// two procedures of the same signature would still compile if swapped.
const PartKind kFields{PreSetUpFields, FieldAcceptToken, SetUpFields, OutputFieldData,
                       CheckFieldData,  DoFieldDefaults,  FreeFieldMemory};
const PartKind kButtons{PreSetUpButtons, ButtonAcceptToken, SetUpButtons,    OutputButtonData,
                        CheckButtonData, DoButtonDefaults,  FreeButtonMemory};
const PartKind kChecks{PreSetUpChecks, CheckAcceptToken, SetUpChecks,    OutputCheckData,
                       CheckCheckData, DoCheckDefaults,  FreeCheckMemory};
const PartKind kPopUps{PreSetUpPopUps, PopUpAcceptToken, SetUpPopUps,    OutputPopUpData,
                       CheckPopUpData, DoPopUpDefaults,  FreePopUpMemory};
const PartKind kLists{PreSetUpLists, ListAcceptToken, SetUpLists,    OutputListData,
                      CheckListData, DoListDefaults,  FreeListMemory};

}  // namespace

// The rows are constants that last as long as the program, so callers must not free the pointer.
const PartKind* KindOfPart(SInt16 type) {
  switch (type) {
    case _FIELDS_:
      return &kFields;
    case _BUTTONS_:
      return &kButtons;
    case _CHECKBOXES_:
      return &kChecks;
    case _POPUP_:
      return &kPopUps;
    case _LIST_:
      return &kLists;
    default:
      return nullptr;
  }
}
