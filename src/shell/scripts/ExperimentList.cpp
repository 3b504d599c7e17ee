// A project's experiment list and the scan of a script for its
// experiments (see the header).
#include "shell/scripts/ExperimentList.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/ShellGlobals.h"

// Holds a project's experiments in one list, loaded from the project file on first use and sorted
// whenever it is saved. Scanning a script looks for its experiments entry, following includes
// recursively, and adds or renumbers a record for each name found. A record is identified by
// configuration and name through the list's compare pointer, so code that borrows the pointer for
// another search or a sort puts ExCompare back. The configuration number is big-endian in the
// stored form and in host order in memory.
ZYMList exList = nullptr;

namespace {

constexpr SInt16 kListStep = 20;
constexpr int kLineMax = 1024;
constexpr int kMaxPos = 255;  // `pos` is one byte

// Writes each number high byte first, so 258 becomes the bytes 1 and 2 on any host. The field is
// then no longer a usable number, which is why PutExList passes a duplicate and not the live list.
void SwapConfRefs(ZYMList list) {
  for (SInt16 i = 0; i < list->count; ++i) {
    auto* rec = static_cast<ExpStruct*>(GetFromList(list, i));
    const UInt16 v = static_cast<UInt16>(rec->confRef);
    unsigned char bytes[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    std::memcpy(&rec->confRef, bytes, 2);
  }
}

// Big-endian to host order (the same swap both ways).
void FromStored(ZYMList list) {
  for (SInt16 i = 0; i < list->count; ++i) {
    auto* rec = static_cast<ExpStruct*>(GetFromList(list, i));
    unsigned char bytes[2];
    std::memcpy(bytes, &rec->confRef, 2);
    rec->confRef = static_cast<SInt16>((bytes[0] << 8) | bytes[1]);
  }
}

ZYMList NewExList() {
  ZYMList list = InitZYMList(sizeof(ExpStruct), structure, kListStep);
  if (list) list->compare = ExCompare;
  return list;
}

void Report(short slot, const char* fallback, const char* arg, short icon) {
  char text[512];
  std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, slot, fallback), arg);
  MsgPrint(GlobalString(sc_FILE_ERROR), icon, text, ALLOW_OK + OK_DEFAULT, nullptr);
}

bool IsSeparatorChar(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

// The text after "Experiments::" on a line that opens the experiments
// entry, else null.
const char* ExperimentsEntryStart(const char* line) {
  // Separators before the keyword and quotes around it are accepted: with the keyword Experiments,
  // the line "Experiments":: A B gives the text from the blank before A.
  if (!std::strstr(line, "::")) return nullptr;
  const char* s = line;
  while (IsSeparatorChar(*s)) ++s;
  if (*s == '"') ++s;
  const char* keyword = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_ex, "Experiments");
  if (!startsWith(s, keyword)) return nullptr;
  s += std::strlen(keyword);
  if (*s == '"') ++s;
  while (IsSeparatorChar(*s)) ++s;
  if (s[0] != ':' || s[1] != ':') return nullptr;
  return s + 2;
}

// A file being scanned, so that an include cycle is caught.
struct Scanning {
  std::string name;
  SInt16 vRefNum;
  SInt32 parID;
};
// Works as a stack of the files open at the moment. A file included twice in a row is scanned
// twice; only one that is still open higher up counts as a cycle.
std::vector<Scanning> scanning;

bool BeingScanned(const FileRec* file) {
  for (const Scanning& s : scanning)
    if (s.vRefNum == file->vRefNum && s.parID == file->parID && strcasecmp(s.name.c_str(), file->name) == 0)
      return true;
  return false;
}

// Adds one experiment token; answers the record's index or -1.
SInt16 AddExperiment(const char* token, SInt16 confRef, SInt16 enableState, int pos) {
  ExpStruct rec{};
  nstrcpy(rec.name, token, sizeof rec.name);
  rec.active = static_cast<UInt8>(enableState ? 1 : 0);
  rec.confRef = confRef;
  // Checked before the cast to one byte, which would turn position 256 into 0.
  if (pos > kMaxPos) {
    Report(__sgm_expos, "\"%.100s\" stands beyond the 255th experiment of its script and is left out.", rec.name, 7);
    return -1;
  }
  // A record already known keeps its active flag whatever enableState says; only its position is
  // renewed below.
  SInt16 index = IsInList(exList, &rec);
  if (index < 0) {
    if (enableState) {
      // The borrowed comparison finds an active record of this name in any script. It is put back
      // at once, since later lookups need configuration and name together.
      exList->compare = ExEnabledNameOnly;
      const bool clash = IsInList(exList, &rec) >= 0;
      exList->compare = ExCompare;
      if (clash) {
        Report(__sgm_asna, "An active experiment is already named \"%.100s\".", rec.name, 7);
        // The newcomer is still added, but inactive, so one name does not stand for two active
        // experiments.
        rec.active = 0;
      }
    }
    index = AddToZYMList(exList, &rec, 0);
    if (index < 0) return -1;
  }
  static_cast<ExpStruct*>(GetFromList(exList, index))->pos = static_cast<UInt8>(pos);
  return index;
}

// Answers the 1-based index of the last experiment added or found, 0 when there is none or the
// file does not open, and -1 when the version check refuses it. Included files share fileRef, so
// their experiments belong to the same configuration.
SInt16 ScanFile(FileRec* addFile, SInt16* fileRef, SInt16 enableState) {
  FILE* stream = Fopen(addFile, "r");
  if (!stream) return 0;
  if (!CheckFileVersion(stream, addFile->name, 0)) {
    std::fclose(stream);
    return -1;
  }
  // Entered before any include is followed. The loops below leave by break, not by return, so the
  // pop at the end matches this push.
  scanning.push_back({addFile->name, addFile->vRefNum, addFile->parID});
  const char* include = ScriptKeyword(__NINCLUDE);
  char line[kLineMax + 1];
  SInt16 result = 0;
  const char* entry = nullptr;
  while (!entry && Qor_Fgets(line, kLineMax, stream)) {
    if (include[0] && startsWith(line, include)) {
      FileRec inc{};
      line[std::strcspn(line, "\r\n")] = 0;
      if (std::strlen(line) > 9 && Str2FileRecWithParse(&inc, line + 9, 1) == noErr) {
        // An include that names no volume is taken from the volume of the file that includes it.
        if (!inc.vRefNum) inc.vRefNum = addFile->vRefNum;
        if (BeingScanned(&inc)) {
          Report(__sgm_inccy, "\"%.200s\" includes itself; the include is passed over.", inc.name, 7);
          continue;
        }
        const SInt16 sub = ScanFile(&inc, fileRef, enableState);
        if (sub > 0) {
          // The first include that yields experiments ends the search, and the rest of this file
          // is not read.
          result = sub;
          break;
        }
      }
      continue;
    }
    entry = ExperimentsEntryStart(line);
  }
  if (entry) {
    // Copied because entry points into line, which the next read overwrites.
    std::string text = entry;
    int earlier = 0;  // tokens on the entry's earlier lines
    bool first = true;
    bool ended = false;
    while (!ended) {
      // A later line containing a double colon opens another entry and so ends this one. The first
      // pass is exempt, as its text already starts behind the entry's own colons.
      if (!first && std::strstr(text.c_str(), "::")) break;
      first = false;
      // An id is drawn only once an entry has been found and the caller brought none. It goes back
      // through fileRef, so later files of the same scan reuse it.
      if (*fileRef == 0) *fileRef = UniqueID('CONF');
      std::vector<char> buf(text.begin(), text.end());
      buf.push_back(0);
      // As large as the whole line, so a single token fits whatever its length.
      std::vector<char> tok(buf.size() + 1);
      SInt16 n = 0;
      for (; GetNthTok(buf.data(), n, tok.data()); ++n) {
        std::string word = tok.data();
        if (word.size() > static_cast<size_t>(kExpNameMax)) word.resize(kExpNameMax);
        if (!word.empty() && word.back() == ':') {
          ended = true;
          break;
        }
        // The caret goes first: ^"A" becomes "A" and then A. In the other order the quotes would
        // stay, because the word would not begin with one.
        if (!word.empty() && word[0] == '^') word.erase(0, 1);
        if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
        // A word left empty adds no record but still counts in n, so the words after it keep their
        // positions.
        if (word.empty()) continue;
        // Positions run on across lines: after a first line of three tokens, the first token of
        // the next is 3 + 0 + 1 = 4.
        const SInt16 index = AddExperiment(word.c_str(), *fileRef, enableState, earlier + n + 1);
        if (index >= 0) result = static_cast<SInt16>(index + 1);
      }
      earlier += n;
      if (ended || !Qor_Fgets(line, kLineMax, stream)) break;
      text = line;
    }
  }
  scanning.pop_back();
  std::fclose(stream);
  return result;
}

}  // namespace

// Tells only equal (0) from different (1), which is enough for searching but gives no order to
// sort by.
SInt16 ExCompare(const void* item, const void* stored) {
  const auto* a = static_cast<const ExpStruct*>(item);
  const auto* b = static_cast<const ExpStruct*>(stored);
  if (a->confRef != b->confRef) return 1;
  return static_cast<SInt16>(strcasecmp(a->name, b->name) != 0);
}

// Only the stored record's flag counts, so an inactive record with the same name is no match.
SInt16 ExEnabledNameOnly(const void* item, const void* stored) {
  const auto* a = static_cast<const ExpStruct*>(item);
  const auto* b = static_cast<const ExpStruct*>(stored);
  return static_cast<SInt16>(!(b->active && strcasecmp(a->name, b->name) == 0));
}

SInt16 ExAlphaCompare(const void* item, const void* stored) {
  const auto* a = static_cast<const ExpStruct*>(item);
  const auto* b = static_cast<const ExpStruct*>(stored);
  // Active records sort before inactive ones, so after a sort they hold the first indexes without
  // gaps.
  if ((a->active != 0) != (b->active != 0)) return a->active ? -1 : 1;
  const int c = strcasecmp(a->name, b->name);
  return static_cast<SInt16>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

void AlphabetizeExList() {
  if (!exList) return;
  exList->compare = ExAlphaCompare;
  SortList(exList);
  exList->compare = ExCompare;
}

void ForgetExList() {
  if (exList) KillList(exList);
  exList = nullptr;
}

void GetExList() {
  ForgetExList();
  Handle stored = nullptr;
  if (HomeResource > 0) {
    ResFileScope files(HomeResource);
    stored = Get1Resource(kExpListType, kExpListID);
  }
  if (stored && *stored) {
    exList = RestoreListWithLength(*stored, GetHandleSize(stored));
    // Records of another size cannot be read as ExpStruct, so such a list is dropped and an empty
    // one takes its place below.
    if (exList && exList->size != static_cast<SInt16>(sizeof(ExpStruct))) {
      KillList(exList);
      exList = nullptr;
    }
    if (exList) {
      FromStored(exList);
      exList->compare = ExCompare;
    }
  }
  if (stored) ReleaseResource(stored);
  if (!exList) exList = NewExList();
  AlphabetizeExList();
}

ZYMList ExList() {
  if (!exList) GetExList();
  return exList;
}

OSErr PutExList() {
  if (!exList || HomeResource <= 0) return resFNotFound;
  AlphabetizeExList();
  ZYMList copy = DuplicateList(exList);
  if (!copy) return memFullErr;
  SwapConfRefs(copy);
  Handle archive = ArchiveList(copy);
  KillList(copy);
  if (!archive) return memFullErr;
  ResFileScope files(HomeResource);
  if (Handle old = Get1Resource(kExpListType, kExpListID)) {
    // The old record goes only after the new archive has been built, so running out of memory
    // leaves the stored list intact. RemoveResource hands the handle back to this code, which then
    // has to dispose of it.
    RemoveResource(old);
    DisposeHandle(old);
  }
  Str255 name;
  c2pstrcpy(name, "Experiment List");
  AddResource(archive, kExpListType, kExpListID, name);
  OSErr err = ResError();
  if (err == noErr) {
    UpdateResFile(HomeResource);
    err = ResError();
  } else {
    DisposeHandle(archive);
  }
  return err;
}

void RemoveExpForConf(SInt16 id) {
  ZYMList list = ExList();
  // Runs from the end because a removal moves the later records down; going forward would skip the
  // one after each removed record.
  for (SInt16 i = static_cast<SInt16>(list->count - 1); i >= 0; --i)
    if (static_cast<ExpStruct*>(GetFromList(list, i))->confRef == id) RemoveListItem(list, i);
}

SInt32 GetExpConfig(const char* name) {
  ZYMList list = ExList();
  for (SInt16 i = 0; name && i < list->count; ++i) {
    const auto* rec = static_cast<ExpStruct*>(GetFromList(list, i));
    // The unsigned cast keeps a negative confRef from lowering the position: -2 is added as 65534
    // and stays in the low half.
    if (strcasecmp(rec->name, name) == 0)
      return (static_cast<SInt32>(rec->pos) << 16) + static_cast<UInt16>(rec->confRef);
  }
  return 0;
}

SInt16 FindActiveExp(SInt16 id) {
  ZYMList list = ExList();
  for (SInt16 i = 0; i < list->count; ++i) {
    const auto* rec = static_cast<ExpStruct*>(GetFromList(list, i));
    if (rec->active && rec->confRef == id) return static_cast<SInt16>(i + 1);
  }
  return 0;
}

SInt16 AddThisFile(FileRec* addFile, SInt16* fileRef, SInt16 enableState) {
  if (!addFile || !fileRef) return 0;
  // Called for its effect: ScanFile uses exList directly and needs it loaded.
  ExList();
  return ScanFile(addFile, fileRef, enableState);
}
