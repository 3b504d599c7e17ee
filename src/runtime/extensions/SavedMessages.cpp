// Saved message strings: modules that take any name at 'SMSG' (a dialog's
// description, a kind of stimulus) get a code for it here and read the
// string back when the code arrives as a message. Codes are 'Sm' and the
// record's index, so they are unique across all modules and stay valid
// for the whole run of the program.
#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "runtime/extensions/ExtensionGlobals.h"
#include "runtime/extensions/ExtensionMessages.h"

namespace {

constexpr SInt16 kSavedMessagesGrowth = 10;

SavedMessageRec* SavedAt(SInt16 index) { return static_cast<SavedMessageRec*>(GetFromList(QORXmessages, index)); }

}  // namespace

void SaveMessageAndMakeCode(GetMsgCodeStruct* params, SInt32 id) {
  if (!params || !params->string) return;
  if (!QORXmessages) QORXmessages = InitZYMList(sizeof(SavedMessageRec), structure, kSavedMessagesGrowth);
  if (!QORXmessages) return;
  SavedMessageRec rec{};
  nstrcpy(rec.string, params->string, sizeof rec.string);
  rec.id = id;
  for (SInt16 i = 0; i < QORXmessages->count; ++i) {
    const SavedMessageRec* saved = SavedAt(i);
    if (saved->id == id && std::strcmp(saved->string, rec.string) == 0) {
      params->msgCode = saved->msgCode;
      return;
    }
  }
  rec.msgCode = kSavedMessageBase + QORXmessages->count;
  if (AddToZYMList(QORXmessages, &rec, 0) < 0) return;  // reported; the code stays 0
  params->msgCode = rec.msgCode;
}

SInt16 LoadMessageString(SInt32 msg, SInt32 id, char* buffer) {
  if (!QORXmessages || (static_cast<UInt32>(msg) & 0xFFFF0000u) != static_cast<UInt32>(kSavedMessageBase)) return 0;
  const auto index = static_cast<SInt16>(msg & 0x7FFF);
  if ((msg & 0xFFFF) >= QORXmessages->count) return 0;
  const SavedMessageRec* saved = SavedAt(index);
  if (saved->id != id || saved->msgCode != msg) return 0;
  if (buffer) std::strcpy(buffer, saved->string);
  return 1;
}
