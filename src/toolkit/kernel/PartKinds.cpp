// The table of part kinds.
//
// Until their own work lands, the buttons, check-box, pop-up and list kinds
// have no row: a dialog with such a part reports it and is not built.
#include "toolkit/kernel/PartKinds.h"

#include "toolkit/kernel/FieldParts.h"

namespace {

const PartKind kFields{PreSetUpFields, FieldAcceptToken, SetUpFields, OutputFieldData,
                       CheckFieldData,  DoFieldDefaults,  FreeFieldMemory};

}  // namespace

const PartKind* KindOfPart(SInt16 type) {
  switch (type) {
    case _FIELDS_:
      return &kFields;
    default:
      return nullptr;
  }
}
