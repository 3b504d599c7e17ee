// The script engine set up for the fuzz targets (ScriptSupport.h).
#include "support/ScriptSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundations/files/FileRec.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/FileChooser.h"
#include "platform/files/FileSpec.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "script/model/ScriptErrors.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/DefaultPaths.h"
#include "support/FuzzSupport.h"

namespace fuzz {

namespace {

// Enough to reach every construct of a script the size of a fuzz input,
// few enough that one input stays quick.
constexpr int kMaxEntries = 200;
constexpr SInt16 kMaxAttributes = 64;

int g_messages = 0;
SInt16 g_appFile = -1;

// Closed before the resource service's own state goes at exit, so that
// the handles it still holds are released rather than left unreachable.
void CloseAppFile() {
  if (g_appFile > 0) CloseResFile(g_appFile);
  g_appFile = -1;
}

// A system-modal start calls the hook with nothing but nulls.
short AnswerDefault(short* result, char*, short, char*) {
  if (!result) return 0;
  ++g_messages;
  *result = MSG_OK;
  return 1;
}

void Evaluate(EntryRef* ref) {
  SInt16 n = 0;
  VersionMarker* vm = nullptr;
  TokenValue* values = GetToksWithVersions(ref, &n, &vm);
  volatile unsigned sum = 0;
  for (SInt16 i = 0; values && i < n; ++i)
    if (const char* s = values[i].result.string) sum = sum + static_cast<unsigned char>(s[0]);
  FreeToks(values, n);
  FreeVersionMarkers(vm);
}

// The names go with this frame even when a cancel unwinds it.
struct Names {
  ZYMList list = ListOfGlobalEntries();
  ~Names() {
    if (list) KillList(list);
  }
};

void EvaluateEverything() {
  Names held;
  ZYMList names = held.list;
  if (!names) return;
  for (SInt16 i = 0; i < names->count && i < kMaxEntries; ++i) {
    auto* stored = static_cast<const char*>(GetFromList(names, i));
    if (!stored) continue;
    std::string name = stored;  // the list may move while entries load
    EntryRef* ref = LocateEntry(name.data());
    if (!ref) continue;
    Evaluate(ref);
    for (SInt16 a = 0; a < kMaxAttributes; ++a) {
      EntryRef* attrib = LocateIndexedAttrib(ref, a);
      if (!attrib) break;
      Evaluate(attrib);
    }
    PurgeRefs();
  }
}

}  // namespace

const std::string& ScriptFolder() {
  static const std::string& dir = *new std::string(ScratchPath("scripts"));
  return dir;
}

namespace {

// Nobody answers a dialog under the fuzzer: every file request cancels,
// so a missing file is never chosen in its place and no dialog waits.
class CancellingChooser : public FileChooser {
 public:
  OSErr ChooseOneFile(const ChooseFileRequest&, FSSpec*) override { return userCanceledErr; }
  OSErr DesignateFile(const SaveFileRequest&, SaveFileReply*) override { return userCanceledErr; }
};

}  // namespace

bool UseScriptEngine() {
  static const bool ready = [] {
    namespace fs = std::filesystem;
    const std::string rsrc = std::string(MENTOVA_FUZZ_BUILD_DIR) + "/Mentova.rsrc";
    g_appFile = OpenResFilePath(rsrc.c_str(), fsRdPerm);
    if (g_appFile <= 0) {
      fprintf(stderr, "fuzz: %s was not built\n", rsrc.c_str());
      return false;
    }
    atexit(CloseAppFile);
    LoadStringConstants();
    MsgPrintStartHook = &AnswerDefault;
    static CancellingChooser chooser;
    SetFileChooser(&chooser);
    const fs::path fixtures = fs::path(MENTOVA_ROOT_DIR) / "tests/fixtures/scripts";
    fs::create_directories(ScriptFolder());
    for (const char* sub : {"lib", "data"})
      fs::copy(fixtures / sub, fs::path(ScriptFolder()) / sub, fs::copy_options::recursive);
    if (GetPOSIXFolderID(ScriptFolder(), &defaultVRefNum, &defaultProjectDir) != noErr) return false;
    HSetVol(nullptr, defaultVRefNum, defaultProjectDir);
    return true;
  }();
  return ready;
}

namespace {

void EvaluateSheltered() {
  InitShelter();
  try {
    EvaluateEverything();
    KillShelter(SHELTER_COMPLETED);
  } catch (const ShelterEscape&) {
    KillShelter(SHELTER_CANCELED);
  }
}

int ReadAndEvaluate(const std::string& name, const std::function<void()>* between) {
  g_messages = 0;
  ResetErrors();
  shutUpTime = 0;
  FileRec rec{};
  if (Str2FileRec(&rec, name.c_str()) != noErr) return g_messages;
  ScriptRec* script = OpenScript(&rec, 80000);
  if (!script) return g_messages;
  EvaluateSheltered();
  if (between) {
    (*between)();
    EvaluateSheltered();
  }
  CloseScript(script);
  return g_messages;
}

}  // namespace

int ReadAndEvaluateScript(const std::string& name) { return ReadAndEvaluate(name, nullptr); }

int ReadAndEvaluateScriptTwice(const std::string& name, const std::function<void()>& between) {
  return ReadAndEvaluate(name, &between);
}

}  // namespace fuzz
