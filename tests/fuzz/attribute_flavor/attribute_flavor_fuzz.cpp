// The '!att' flavor: the input put on the clipboard as the flavor and
// pasted into a user attribute list of a small script, which is then read
// back as definitions against the application's catalogue.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "builder_core/config/DefinedAttribs.h"
#include "foundations/files/FileRec.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "platform/clipboard/Scrap.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "support/FuzzSupport.h"
#include "support/ScriptSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::UseScriptEngine()) return 0;
  // Runs once per process: the script file is the same for each input, so later inputs reuse it,
  // and a failed write makes them all return early.
  static const bool written = [] {
    ReadDesignerConfiguration();
    std::ofstream out(fuzz::ScriptFolder() + "/attribs.txt", std::ios::binary);
    out << "#Mentova Script " << GlobalString(sc_Version) << "\rObj:: 1\r\tFields: Dur Text Duration ; Dur' ;\r";
    return static_cast<bool>(out);
  }();
  if (!written) return 0;
  FileRec rec{};
  if (Str2FileRec(&rec, "attribs.txt") != noErr) return 0;
  ScriptRec* script = OpenScript(&rec, 80000);
  if (!script) return 0;
  // Clears what the previous input left on the clipboard, so that the paste sees this input alone.
  ZeroScrap();
  PutScrap(static_cast<int32_t>(size), '!att', data);
  // Opens the shelter that the calls below may escape from by throwing; each way out closes it
  // once, as completed or as canceled.
  InitShelter();
  try {
    char list[] = "Obj>>Fields";
    EntryRef* fields = LocateEntry(list);
    char name[256] = "";
    // The buffer has 256 bytes, so a length above 255 means that no terminator was written inside
    // it.
    if (fields && PasteAttribute(fields, nullptr, name, 0) != 0 && std::strlen(name) > 255) {
      fprintf(stderr, "attribute_flavor: a pasted name runs past its buffer\n");
      abort();
    }
    short count = 0;
    AttribItemDef* defs = fields ? ReadDefinedAttribsList(fields, nullptr, &count, nullptr) : nullptr;
    volatile unsigned sum = 0;
    // Touches the name of each definition counted, so a count larger than the array shows up as a
    // bad read; volatile keeps the reads from being optimized away.
    for (short i = 0; i < count; i++) sum = sum + static_cast<unsigned char>(defs[i].name[0]);
    if (defs) Free(defs);
    KillShelter(SHELTER_COMPLETED);
  } catch (const ShelterEscape&) {
    KillShelter(SHELTER_CANCELED);
  }
  // Reached after an escape as well, so the script does not stay open for the next input.
  CloseScript(script);
  return 0;
}
