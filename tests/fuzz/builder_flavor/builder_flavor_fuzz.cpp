// Builder clipboard flavors: the input's first byte picks the flavor code
// (a kind's base code or one above it), the rest are the flavor's bytes,
// pasted into a small experiment script. A paste that is refused must
// leave every entry of the script as it was.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builder_core/window/BuilderClipboard.h"
#include "foundations/files/FileRec.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/clipboard/Scrap.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "support/FuzzSupport.h"
#include "support/ScriptSupport.h"

namespace {

const char kScript[] =
    "#Mentova Script 1.0\r"
    "G1:: 1\r\tBlocks: Blk1\r"
    "Blk1:: 1\r\tTrialTypes: T1\r\tFactors: F1\r"
    "T1:: 1\r\tEvents: Fix\r"
    "Fix:: 1\r\tStimuli: S1\r\tStartRef: \"0 after start of START\"\r"
    "S1:: 1\r"
    "F1:: 1\r\tLevels: L1\r"
    "L1:: 1\r";

const SInt32 kCodes[] = {'!blk', '!evt', '!exp', '!fac', '!grp', '!lvl', '!stm', '!trl'};

std::vector<std::string> Texts() {
  std::vector<std::string> out;
  for (const char* name : {"G1", "Blk1", "T1", "Fix", "S1", "F1", "L1"}) {
    std::string key = name;
    EntryRef* ref = LocateEntry(key.data());
    const char* text = ref ? GetEntryDefinition(ref) : nullptr;
    out.emplace_back(text ? text : "<none>");
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::UseScriptEngine()) abort();
  if (size < 1) return 0;
  const SInt32 code = kCodes[data[0] & 7] + ((data[0] >> 3) & 3);
  (void)CheckBuilderFlavor(data + 1, size - 1, code);

  static const bool written = fuzz::WriteFile(fuzz::ScriptFolder() + "/flavor.txt",
                                              reinterpret_cast<const uint8_t*>(kScript), sizeof kScript - 1);
  if (!written) abort();
  FileRec rec{};
  if (Str2FileRec(&rec, "flavor.txt") != noErr) return 0;
  ScriptRec* script = OpenScript(&rec, 80000);
  if (!script) return 0;
  const std::vector<std::string> before = Texts();
  ZeroScrap();
  if (PutScrap(static_cast<int32_t>(size - 1), code, data + 1) != noErr) {
    CloseScript(script);
    return 0;
  }
  EntryRef* pasted = nullptr;
  const bool completed = Sheltered([&] { pasted = PasteBuilderEntry(code, nullptr); });
  if (completed && !pasted && Texts() != before) {
    std::fprintf(stderr, "builder_flavor: a refused paste changed the script\n");
    std::abort();
  }
  ZeroScrap();
  CloseScript(script);
  return 0;
}
