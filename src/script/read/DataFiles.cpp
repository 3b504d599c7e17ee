// Data-file references: reading word lists and script-text files into
// entries, and the per-script cache of them by name and modification date.
#include "script/read/DataFiles.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "foundations/files/FileChoosers.h"
#include "foundations/files/FileRec.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/files/Files.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/TokenValue.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"

ZYMList fileRefs = nullptr;

namespace {

constexpr SInt32 kPathSize = 1000;  // the working path: at most 999 characters
constexpr const char kNonLiteral[] = "#nonliteral";
constexpr const char kScriptError[] = "Script Error";

// A zone block given back when the frame ends without handing it on, also
// when a cancel unwinds through it.
class ZoneBlock {
 public:
  explicit ZoneBlock(SInt32 size) : p_(static_cast<char*>(ExpMalloc(size))) {}
  ~ZoneBlock() {
    if (p_) ExpFree(p_);
  }
  ZoneBlock(const ZoneBlock&) = delete;
  ZoneBlock& operator=(const ZoneBlock&) = delete;
  char* get() const { return p_; }
  char* release() {
    char* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  char* p_;
};

SInt16 CompareFileRef(const void* item, const void* stored) {
  return FileRefMatch(static_cast<char*>(const_cast<void*>(item)),
                      static_cast<FRInfo*>(const_cast<void*>(stored)));
}

// Names of the cache live in the memory layer, not the script's zone, so
// the cache can be forgotten after the zone is gone.
char* CopyName(const char* name) {
  size_t n = std::strlen(name) + 1;
  char* copy = reinterpret_cast<char*>(Malloc(static_cast<SInt32>(n)));
  if (copy) std::memcpy(copy, name, n);
  return copy;
}

void FreeNames(FRInfo* info) {
  if (info->fileName) Free(info->fileName);
  if (info->cheatName) Free(info->cheatName);
  info->fileName = info->cheatName = nullptr;
}

FRInfo ReadItem(SInt16 at) {
  FRInfo info{};
  FreezeList(fileRefs);
  if (auto* stored = static_cast<FRInfo*>(GetFromList(fileRefs, at))) info = *stored;
  ThawList(fileRefs);
  return info;
}

void WriteItem(SInt16 at, const FRInfo& info) {
  FreezeList(fileRefs);
  if (auto* stored = static_cast<FRInfo*>(GetFromList(fileRefs, at))) *stored = info;
  ThawList(fileRefs);
}

bool EnsureCache() {
  if (fileRefs) return true;
  fileRefs = InitZYMList(sizeof(FRInfo), structure + LIST_FLOATING, 10);
  if (!fileRefs) return false;
  fileRefs->compare = CompareFileRef;
  return true;
}

void ReportFile(const char* format, const char* fallback, SInt32 err, const char* fileName, bool withErr) {
  char text[512];
  const char* f = format && *format ? format : fallback;
  if (withErr)
    std::snprintf(text, sizeof text, f, static_cast<int>(err), fileName);
  else
    std::snprintf(text, sizeof text, f, fileName);
  ZYM_MsgPrint(kScriptError, 2, text, 0);
}


struct Word {
  const char* start;
  size_t length;
};

// The words of a word-list text, in order. A comment ends at CR or LF, as
// everywhere else in the program's texts.
std::vector<Word> SplitWords(const char* text) {
  std::vector<Word> words;
  const char* p = text;
  while (*p) {
    if (IsBlankTokenSeparator(*p)) {
      p++;
    } else if (*p == '#') {
      while (*p && *p != '\r' && *p != '\n') p++;
    } else if (*p == '"' || *p == '{') {
      const char close = *p == '"' ? '"' : '}';
      const char* start = ++p;
      while (*p && *p != close) p++;
      words.push_back({start, static_cast<size_t>(p - start)});
      if (*p) p++;
    } else {
      const char* start = p;
      while (*p && !IsBlankTokenSeparator(*p) && *p != '"' && *p != '{') p++;
      words.push_back({start, static_cast<size_t>(p - start)});
    }
  }
  return words;
}

// An entry given back when the frame ends before it was handed on, also
// when a cancel (an allocation refused) unwinds through it.
struct EntryGuard {
  EntryType* entry;
  ~EntryGuard() {
    if (entry) FreeEntry(entry, 1);
  }
};

// The word-list entry and its reference; null when memory ran out (nothing
// is left allocated then).
EntryRef* MakeWordListEntry(const char* fileName, const char* text) {
  std::vector<Word> words = SplitWords(text);
  if (words.size() > static_cast<size_t>(kMaxDataFileWords)) {
    char msg[400];
    std::snprintf(msg, sizeof msg, "The data file \"%.200s\" holds more than %d words; only the first %d are read.",
                  fileName, kMaxDataFileWords, kMaxDataFileWords);
    ZYM_MsgPrint(kScriptError, 2, msg, 0);
    words.resize(kMaxDataFileWords);
  }
  const auto n = static_cast<SInt16>(words.size());
  char name[220];
  std::snprintf(name, sizeof name, "<File=%.200s>", fileName);
  EntryGuard guard{EntryAlloc(name)};
  EntryType* entry = guard.entry;
  if (!entry) return nullptr;
  entry->line = -1;
  entry->tokens = static_cast<char**>(ExpMalloc(static_cast<SInt32>((n ? n : 1) * sizeof(char*))));
  if (!entry->tokens) return nullptr;
  entry->types = static_cast<SInt16*>(ExpMalloc(static_cast<SInt32>((n + 1) * sizeof(SInt16))));
  if (!entry->types) return nullptr;
  // Ended after every step, so that a partly built entry can be freed.
  entry->types[0] = 0;
  entry->attribs = static_cast<EntryType**>(ExpMalloc(sizeof(EntryType*)));
  if (!entry->attribs) return nullptr;
  entry->attribs[0] = nullptr;
  for (SInt16 i = 0; i < n; i++) {
    char* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(words[i].length + 1)));
    if (!copy) return nullptr;
    std::memcpy(copy, words[i].start, words[i].length);
    copy[words[i].length] = 0;
    entry->tokens[i] = copy;
    entry->types[i] = tLit;
    entry->types[i + 1] = 0;
  }
  EntryRef* ref = MakeEntryRef(entry, kSelfRef, nullptr, FILE_LIST_REFERENCE);
  if (ref) guard.entry = nullptr;
  return ref;
}

// The temporary entry parsed from a script-text file. The block holds
// room for the name in front of the text; on success it becomes the
// entry's name, "<File=name>", then ":" and two blanks before the text, so
// that a rewrite sees the name followed by "::".
EntryRef* MakeScriptTextEntry(const char* fileName, ZoneBlock& block, size_t nameLength) {
  char* text = block.get() + nameLength + 11;
  EntryRef* ref = MakeTempEntry(text, nullptr);
  if (!ref) return nullptr;
  char* name = block.release();
  std::snprintf(name, nameLength + 8, "<File=%s>", fileName);
  std::memcpy(name + nameLength + 8, ":  ", 3);
  if (ref->entry->name) ExpFree(ref->entry->name);
  ref->entry->name = name;
  return ref;
}

bool StartsNonLiteral(const char* text) {
  for (size_t i = 0; kNonLiteral[i]; i++) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kNonLiteral[i]) return false;
  }
  return true;
}

// The last part of a colon path: the file's own name.
void OwnName(char* out, const char* path) {
  const char* colon = std::strrchr(path, ':');
  nstrcpy(out, colon ? colon + 1 : path, kDataFileNameSize);
}

// Gives back the cache's share of a reference that may be gone already.
void GiveBackShare(EntryRef* ref) {
  if (ref && ref != kFileNotRead) TrashRef(ref);
}

// Loads `name` and adds it to the cache; null after a cancelled search.
EntryRef* LoadAndCache(char* name, infstr replacement) {
  char path[kPathSize];
  nstrcpy(path, name, kPathSize);
  bool replaced = false;
  EntryRef* ref;
  for (;;) {
    char shortName[kDataFileNameSize];
    ref = LoadFileRef(path, 0, shortName);
    if (ref != kFileNotRead) break;
    char prompt[400];
    std::snprintf(prompt, sizeof prompt, ScriptMessage(__cfs_FFFR), shortName);
    FileRec chosen{};
    if (!FindFile(prompt, &chosen)) {
      DoCancelStack();
      return nullptr;
    }
    char chosenName[kFileStrSize];
    // "name @ folder" reads back to the same file wherever it lies.
    if (FileRec2Str(chosenName, &chosen, 1) != noErr) chosenName[0] = 0;
    nstrcpy(path, chosenName, kPathSize);
    replaced = true;
  }
  // Until the item is in the cache, a cancel gives back what it holds.
  struct Pending {
    FRInfo info{};
    ~Pending() {
      FreeNames(&info);
      if (info.ref && std::uncaught_exceptions()) GiveBackShare(info.ref);
    }
  } pending;
  pending.info.ref = ref;
  if (replaced && replacement) infstrcpy(replacement, path);
  pending.info.date = GetModifyDate(path);
  pending.info.fileName = CopyName(name);
  if (replaced) pending.info.cheatName = CopyName(path);
  // Not cached when memory ran out: the reference still serves this
  // evaluation and the file is read again next time.
  if (pending.info.fileName && (!replaced || pending.info.cheatName) &&
      AddToZYMList(fileRefs, &pending.info, 0) >= 0)
    pending.info = FRInfo{};
  return ref;
}

}  // namespace

SInt16 FileRefMatch(char* fileName, FRInfo* rec) {
  if (!fileName || !rec || !rec->fileName) return 1;
  return stricmp_2(fileName, rec->fileName) == 0 ? 0 : 1;
}

SInt32 GetModifyDate(char* filepath) {
  if (!filepath) return 0;
  FileRec rec{};
  if (Str2FileRec(&rec, filepath) != noErr) return 0;
  FSSpec spec;
  if (FileRecToFSSpec(&rec, &spec) != noErr) return 0;
  FSSpec file;
  if (FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &file) != noErr) return 0;
  CatInfo info;
  if (FSpGetCatInfo(&file, &info) != noErr || info.isFolder) return 0;
  return static_cast<SInt32>(info.modDate);
}

EntryRef* LoadFileRef(char* fileName, SInt16 suppressErr, char* name_out) {
  if (!fileName) return kFileNotRead;
  FileRec rec{};
  OSErr err = StrToFileRec(&rec, fileName);
  SInt16 refNum = 0;
  if (err == noErr) {
    FSSpec spec;
    FSSpec file;
    err = FileRecToFSSpec(&rec, &spec);
    if (err == noErr) err = FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &file);
    // Data files are only read: opening one never changes it.
    if (err == noErr) err = FSpOpenDF(&file, fsRdPerm, &refNum);
  }
  if (err != noErr) {
    if (name_out) {
      if (rec.name[0])
        OwnName(name_out, rec.name);
      else
        nstrcpy(name_out, fileName, 32);
    }
    if (!suppressErr) ReportFile(ScriptMessage(__cfs_EORF), "Error %d opening the data file \"%.200s\".", err,
                                 fileName, true);
    return kFileNotRead;
  }

  // Closed on every way out, a cancel included.
  struct OpenFile {
    SInt16 refNum;
    ~OpenFile() {
      if (refNum) FSClose(refNum);
    }
  } open{refNum};
  SetUpWatchCursor();
  if (name_out) OwnName(name_out, rec.name);
  const size_t nameLength = std::strlen(fileName);
  SInt32 size = 0;
  OSErr readErr = GetEOF(refNum, &size);
  // The block's size must fit the zone's 32-bit sizes.
  if (readErr == noErr && (size < 0 || static_cast<SInt64>(size) + static_cast<SInt64>(nameLength) + 12 > 0x7FFFFFF0))
    readErr = ioErr;
  ZoneBlock block(readErr == noErr ? static_cast<SInt32>(nameLength + static_cast<size_t>(size) + 12) : 0);
  if (readErr == noErr && !block.get()) readErr = memFullErr;
  if (readErr == noErr) {
    char* text = block.get() + nameLength + 11;
    SInt32 count = size;
    if (size > 0) readErr = FSRead(refNum, &count, text);
    if (readErr == noErr && count != size) readErr = ioErr;
    text[size] = 0;
  }
  FSClose(refNum);
  open.refNum = 0;
  if (readErr != noErr) {
    EndWatchCursor();
    if (!suppressErr) ReportFile(ScriptMessage(__cfs_ERT), "Error reading the data file \"%.200s\".", 0, fileName,
                                 false);
    return kFileNotRead;
  }

  char* text = block.get() + nameLength + 11;
  EntryRef* ref;
  if (StartsNonLiteral(text)) {
    ref = MakeScriptTextEntry(fileName, block, nameLength);
  } else {
    ref = MakeWordListEntry(fileName, text);
  }
  EndWatchCursor();
  if (!ref) return kFileNotRead;
  UntrashRef(ref);
  return ref;
}

EntryRef* FindFileEntryRef(char* name, infstr replacement) {
  if (!name) return nullptr;
  for (;;) {
    if (!EnsureCache()) return nullptr;
    SInt16 at = IsInListAfter(fileRefs, name, 0);
    if (at < 0) return LoadAndCache(name, replacement);
    FRInfo info = ReadItem(at);
    if (info.cheatName) {
      // The file may be back under its own name.
      EntryRef* back = LoadFileRef(info.fileName, 1, nullptr);
      if (back != kFileNotRead) {
        GiveBackShare(info.ref);
        info.ref = back;
        Free(info.cheatName);
        info.cheatName = nullptr;
        info.date = GetModifyDate(info.fileName);
        WriteItem(at, info);
      }
    }
    if (!gf.optimizeOn && GetModifyDate(info.cheatName ? info.cheatName : name) != info.date) {
      GiveBackShare(info.ref);
      FreeNames(&info);
      RemoveListItem(fileRefs, at);
      continue;
    }
    return info.ref;
  }
}

void EmptyFileRefs() {
  if (!fileRefs) return;
  for (SInt16 i = 0; i < fileRefs->count; i++) {
    FRInfo info = ReadItem(i);
    GiveBackShare(info.ref);
    FreeNames(&info);
  }
  ZeroList(fileRefs);
}

void DiscardFileRefs() {
  if (!fileRefs) return;
  for (SInt16 i = 0; i < fileRefs->count; i++) {
    FRInfo info = ReadItem(i);
    FreeNames(&info);
  }
  KillList(fileRefs);
  fileRefs = nullptr;
}
