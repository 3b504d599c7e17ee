// Stand-in until the automatic data-file name dialog lands: GetAutoDataFileEntry
// locates "AutoDatafile" or creates it in "OtherConfiguration", and gives its
// "Dialog" the editor "MakeFileName" when that has no token.
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/setup/DataFileDialog.h"

using namespace forms;

EntryRef* GetAutoDataFileEntry() {
  EntryRef* entry = Entry("AutoDatafile");
  if (!entry) entry = NewEntryInBlock("AutoDatafile", "OtherConfiguration");
  if (!entry) return nullptr;
  EntryRef* dialog = SubOrCreate(entry, "Dialog");
  if (dialog && TokenCount(dialog) == 0) AppendToken(dialog, "MakeFileName");
  return entry;
}
