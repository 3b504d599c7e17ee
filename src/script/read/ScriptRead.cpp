// Reading script text into config strings: one file or TEXT resource at a
// time, cut at entry, marker and include lines, with each include read in
// place (at once, or later on first need), and the line readers for files
// and TEXT pseudo-files.
//
// A file that is already being read further up the chain of includes, or
// a chain deeper than `kMaxIncludeDepth`, is refused like a missing
// include, so that no script can make the reader go on without end.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/files/TextPseudoFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryStrings.h"
#include "script/read/ScriptFiles.h"

void (*ScriptSlotsChangedHook)() = nullptr;

SInt16 noAutoAppends = 0;
SInt16 DoNotLoadIncludes = 0;

namespace {

constexpr ResType kTextType = 0x54455854;  // 'TEXT'
constexpr int kFirstLineSize = 500;
constexpr SInt16 kPendingSize = 2000;
constexpr SInt16 kResultSize = 500;
// Beyond this a line is taken in pieces rather than a larger buffer.
constexpr int kLargestLineBuffer = 1 << 29;

// What designates a file or resource being read: a file by its device
// and inode (so two names of one file are one file), a resource by its
// file and ID (its handle is released before its text is read).
struct ReadKey {
  bool resource;
  dev_t dev;
  ino_t ino;
  SInt16 resFile;
  SInt16 resID;
};
ReadKey readStack[kMaxIncludeDepth];
int readDepth = 0;

bool SameSource(const ReadKey& a, const ReadKey& b) {
  if (a.resource != b.resource) return false;
  return a.resource ? a.resFile == b.resFile && a.resID == b.resID : a.dev == b.dev && a.ino == b.ino;
}

bool BeingRead(const ReadKey& key) {
  for (int i = 0; i < readDepth; i++)
    if (SameSource(readStack[i], key)) return true;
  return false;
}

void CloseReadFile(LogicalAddress info) {
  std::fclose(reinterpret_cast<FILE*>(info));
  if (readDepth > 0) readDepth--;
}

void FreeText(LogicalAddress info) { Free(info); }

// The pseudo-file's text was copied for the read; it goes with it.
void CloseReadText(LogicalAddress info) {
  FILE* f = reinterpret_cast<FILE*>(info);
  Free(reinterpret_cast<TEXTFileRec*>(f)->start);
  TEXTfclose(f);
  if (readDepth > 0) readDepth--;
}

void ReportScriptError(const char* format, const char* name) {
  std::snprintf(err_msg, sizeof err_msg, format, name);
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

// Refuses a file or resource that is already being read, or one more
// level of includes than allowed; reports why.
bool MayRead(const ReadKey& key, const char* name) {
  if (BeingRead(key)) {
    ReportScriptError(ScriptMessage(__cfs_INSI), name);
    return false;
  }
  if (readDepth >= kMaxIncludeDepth) {
    ReportScriptError(ScriptMessage(__cfs_INTD), name);
    return false;
  }
  return true;
}

// The name a script goes by among the TEXT resources: its file's name
// without folders.
const char* LeafName(const FileRec* file) {
  const char* leaf = file->name;
  for (const char* p = file->name; *p; p++)
    if (*p == ':' || (file->vRefNum == 0 && *p == '/')) leaf = p + 1;
  return leaf;
}

// A file held in memory whole and read by lines as `Qor_Fgets` reads the
// file itself: the reader takes a file in bulk, not a character at a time.
// Passed to `CLoadFromDisk` as its stream, as a TEXT pseudo-file is.
struct HeldFile {
  char* data;
  size_t length;
  size_t pos;
};

HeldFile* Held(FILE* f) { return reinterpret_cast<HeldFile*>(f); }

char* HeldGets(char* out, int size, FILE* f) {
  HeldFile* h = Held(f);
  if (size < 2) {
    if (size == 1) out[0] = 0;
    return nullptr;
  }
  size_t room = static_cast<size_t>(size - 1);
  size_t left = h->length - h->pos;
  const char* from = h->data + h->pos;
  size_t most = left < room ? left : room;
  // The first line end within reach: a CR, or an LF before it.
  const void* cr = std::memchr(from, '\r', most);
  size_t n = cr ? static_cast<size_t>(static_cast<const char*>(cr) - from) : most;
  if (const void* lf = std::memchr(from, '\n', n)) n = static_cast<size_t>(static_cast<const char*>(lf) - from);
  if (n < most) {
    // The line end goes with the line; a CR takes its LF when there is room.
    n++;
    if (from[n - 1] == '\r' && n < room && n < left && from[n] == '\n') n++;
  }
  std::memcpy(out, from, n);
  out[n] = 0;
  h->pos += n;
  return n > 0 ? out : nullptr;
}

void HeldMove(FILE* f, SInt32 offset) {
  HeldFile* h = Held(f);
  if (offset < 0 && static_cast<size_t>(-static_cast<SInt64>(offset)) > h->pos)
    h->pos = 0;
  else
    h->pos = static_cast<size_t>(static_cast<SInt64>(h->pos) + offset);
  if (h->pos > h->length) h->pos = h->length;
}

// Memory asked for without a report: the caller has another way.
Ptr QuietMalloc(size_t size) {
  if (size > static_cast<size_t>(INT32_MAX)) return nullptr;
  SInt16 saved = allocationFailureOK;
  allocationFailureOK = 1;
  Ptr p = Malloc(static_cast<SInt32>(size));
  allocationFailureOK = saved;
  return p;
}

// The rest of `f` in one block of the memory layer, NUL behind it; null
// when no block can be had. A read error ends the text, as it ends the
// character reader.
char* ReadRest(FILE* f, size_t expected, size_t* length) {
  size_t capacity = expected + 1;
  char* block = QuietMalloc(capacity + 1);
  if (!block) return nullptr;
  size_t used = 0;
  for (;;) {
    used += std::fread(block + used, 1, capacity - used, f);
    if (used < capacity) break;
    // The file grew since it was measured: room for more.
    char* larger = capacity <= static_cast<size_t>(INT32_MAX / 4) ? QuietMalloc(2 * capacity + 1) : nullptr;
    if (!larger) {
      Free(block);
      return nullptr;
    }
    std::memcpy(larger, block, used);
    Free(block);
    block = larger;
    capacity *= 2;
  }
  block[used] = 0;
  *length = used;
  return block;
}

SInt16 ReadFromFile(FILE* f, SInt16 canUpdate, FileRec* fileRec, infstr Result) {
  struct stat st{};
  ReadKey key{};
  if (fstat(fileno(f), &st) == 0) {
    key.dev = st.st_dev;
    key.ino = st.st_ino;
  }
  if (!MayRead(key, fileRec->name)) {
    std::fclose(f);
    return 0;
  }
  readStack[readDepth++] = key;
  PushCancelProc(CloseReadFile, f);
  SInt16 go = CheckFileVersion(f, fileRec->name, canUpdate);
  if (go) {
    std::rewind(f);
    HeldFile held{nullptr, 0, 0};
    held.data = ReadRest(f, st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0, &held.length);
    if (held.data) {
      PushCancelProc(FreeText, held.data);
      CLoadFromDisk(reinterpret_cast<FILE*>(&held), Result, HeldGets, HeldMove);
      PopCancelProc();
      Free(held.data);
    } else {
      // No block for the whole file: it is read a character at a time.
      std::rewind(f);
      CLoadFromDisk(f, Result, Qor_Fgets, fmove);
    }
  }
  PopCancelProc();
  CloseReadFile(f);
  return go ? 1 : 0;
}

SInt16 ReadFromResource(Handle h, FileRec* fileRec, infstr Result) {
  ReadKey key{};
  key.resource = true;
  key.resFile = HomeResFile(h);
  GetResInfo(h, &key.resID, nullptr, nullptr);
  if (!MayRead(key, fileRec->name)) {
    ReleaseResource(h);
    return 0;
  }
  // The whole resource is read, whatever its size.
  Size n = GetHandleSize(h);
  char* text = n < INT32_MAX - 2 ? Malloc(static_cast<SInt32>(n + 2)) : nullptr;
  if (text) {
    std::memcpy(text, *h, static_cast<size_t>(n));
    text[n] = text[n + 1] = 0;
  }
  ReleaseResource(h);
  if (!text) return 0;
  PushCancelProc(FreeText, text);
  FILE* tf = TEXTfopen(text);
  PopCancelProc();
  if (!tf) {
    Free(text);
    return 0;
  }
  readStack[readDepth++] = key;
  PushCancelProc(CloseReadText, tf);
  // A TEXT resource has no header line: an empty first piece stands in for
  // it, since lookups pass over the first piece of an included file.
  AddToArray(Result, "", 0);
  CLoadFromDisk(tf, Result, TEXTgets, TEXTmove);
  PopCancelProc();
  CloseReadText(tf);
  return 1;
}

// The buffers of one `CLoadFromDisk`, released by a cancel as well.
struct DiskRead {
  infstr pending;
  char* buffer;
};

void ReleaseDiskRead(LogicalAddress info) {
  auto* r = reinterpret_cast<DiskRead*>(info);
  if (r->pending) tossinfstr(r->pending);
  if (r->buffer) Free(r->buffer);
  r->pending = nullptr;
  r->buffer = nullptr;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

void TossResult(LogicalAddress info) { tossinfstr(reinterpret_cast<infstr>(info)); }

// Appends a pointer to the array `Result` as its raw bytes. When the
// array cannot grow, a half pointer must not stay behind; the read is
// given up, as for a string that finds no room.
void AppendPointer(infstr Result, char* p) {
  SInt32 half[2];
  static_assert(sizeof half == sizeof p);
  std::memcpy(half, &p, sizeof p);
  SInt32 before = inflength(Result);
  if (infaddlong(Result, half[0]) && infaddlong(Result, half[1])) return;
  (*Result)->length = before;
  if (CanDoCancel()) DoCancelStack();
}

// Appends the pending text as a string and empties it.
void CutPending(infstr Result, infstr pending) {
  AddToArray(Result, inftext(pending), inflength(pending));
  zeroinf(pending);
}

}  // namespace

SInt32 ArrayCount(infstr Result) { return inflength(Result) / static_cast<SInt32>(sizeof(char*)); }

char* ArrayAt(infstr Result, SInt32 i) {
  char* p;
  std::memcpy(&p, inftext(Result) + i * sizeof(char*), sizeof p);
  return p;
}

void ArraySet(infstr Result, SInt32 i, char* value) {
  std::memcpy(inftext(Result) + i * sizeof(char*), &value, sizeof value);
}

void AddToArray(infstr Result, const char* addMe, SInt32 size) {
  if (!addMe) {
    AppendPointer(Result, nullptr);
    return;
  }
  auto* copy = reinterpret_cast<char*>(ExpMalloc(size + 1));
  if (!copy) {
    // A null here would read as a block end; give the read up instead.
    if (CanDoCancel()) DoCancelStack();
    return;
  }
  std::memcpy(copy, addMe, static_cast<size_t>(size));
  copy[size] = 0;
  AppendPointer(Result, copy);
}

void fmove(FILE* f, SInt32 offset) { std::fseek(f, offset, SEEK_CUR); }

void TEXTmove(FILE* f, SInt32 offset) { TEXTseek(f, offset, 1); }

char* Qor_Fgets(char* o_pcData, int in_sMaxLength, FILE* in_pStream) {
  if (in_sMaxLength < 2) {
    if (in_sMaxLength == 1) o_pcData[0] = 0;
    return nullptr;
  }
  // The stream is the reader's alone, on one thread: no lock per character.
  int n = 0;
  while (n < in_sMaxLength - 1) {
    int c = getc_unlocked(in_pStream);
    if (c == EOF) break;
    o_pcData[n++] = static_cast<char>(c);
    if (c == '\n') break;
    if (c == '\r') {
      if (n < in_sMaxLength - 1) {
        int d = getc_unlocked(in_pStream);
        if (d == '\n')
          o_pcData[n++] = '\n';
        else if (d != EOF)
          std::ungetc(d, in_pStream);
      }
      break;
    }
  }
  o_pcData[n] = 0;
  return n > 0 ? o_pcData : nullptr;
}

namespace {

bool StartsWithEither(const char* line, const char* one, const char* two) {
  return (one[0] && startsWith(line, one)) || (two[0] && startsWith(line, two));
}

}  // namespace

SInt16 IsIncludeLine(const char* line) {
  return StartsWithEither(line, ScriptKeyword(__NINCLUDE), ScriptKeyword(__NRINCLUDE)) ? 1 : 0;
}

SInt16 LookForColons(const char* searchMe, SInt16* quoteState) {
  const char* p = searchMe;
  if (*quoteState) {
    p = std::strchr(p, '"');
    if (!p) return 0;
    *quoteState = 0;
    p++;
  }
  // The walk goes on past the "::" so that a quoted run opened behind it
  // is known to the next line.
  SInt16 entry = 0;
  for (; *p; p++) {
    if (*p == ':' && p[1] == ':') {
      entry = 1;
      p++;
    } else if (*p == '#') {
      break;
    } else if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      if (!close) {
        *quoteState = 1;
        break;
      }
      p = close;
    }
  }
  return entry;
}

SInt16 IncludeBlockEnd(char** strings, SInt16 pos, SInt16 limit) {
  SInt32 i = pos + 1;
  if (i >= limit) return limit;
  char* slot = strings[i];
  if (slot == kPendingIncludeMark || slot == kFailedIncludeMark) return static_cast<SInt16>(i + 1 < limit ? i + 1 : limit);
  // An include line added alone (while includes are not loaded).
  if (slot) return pos;
  int depth = 1;
  for (i++; i < limit; i++) {
    slot = strings[i];
    if (!slot) {
      if (--depth == 0) return static_cast<SInt16>(i);
      continue;
    }
    if (IsConfigString(slot) && IsIncludeLine(slot) && i + 1 < limit) {
      char* next = strings[i + 1];
      if (!next) {
        depth++;
        i++;
      } else if (next == kPendingIncludeMark || next == kFailedIncludeMark) {
        i += 2;  // the mark and the block end that follows it
      }
    }
  }
  return limit;
}

OSErr FigureIncludeFile(FileRec* file, const char* inc) {
  const char* name = std::strlen(inc) >= 9 ? inc + 9 : "";
  OSErr err = Str2FileRecWithParse(file, name, 1);
  if (err != noErr) {
    std::string shown(name, std::strcspn(name, "\r\n"));
    std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_EIF), static_cast<int>(err), shown.c_str());
    ZYM_MsgPrint("Script Error", 2, err_msg, 0);
  }
  return err;
}

SInt16 CLoadFromFile(FileRec* fileRec, infstr Result) {
  SInt16 canUpdate = 1;
  FILE* f = Fopen(fileRec, "r+");
  if (!f) {
    canUpdate = 0;
    f = Fopen(fileRec, "r");
  }
  if (f) return ReadFromFile(f, canUpdate, fileRec, Result);

  Str255 resName;
  c2pstrcpy(resName, LeafName(fileRec));
  Handle h = resName[0] ? GetNamedResource(kTextType, resName) : nullptr;
  if (!h) {
    ReportScriptError(ScriptMessage(__cfs_FNS), fileRec->name);
    ConfigErr = ScriptNotFound;
    return 0;
  }
  return ReadFromResource(h, fileRec, Result);
}

void CLoadFromDisk(FILE* f, infstr Result, ConfigGetProc get, ConfigMoveProc move) {
  // The release is pushed first, so that a cancel from either allocation
  // finds what the other one made.
  DiskRead r{nullptr, nullptr};
  PushCancelProc(ReleaseDiskRead, &r);
  r.pending = newinfstr(kPendingSize);
  int size = kFirstLineSize;
  r.buffer = Malloc(size);
  if (!r.pending || !r.buffer) {
    PopCancelProc();
    ReleaseDiskRead(&r);
    AddToArray(Result, "", 0);
    AddToArray(Result, nullptr, 0);
    return;
  }
  SInt16 quoteState = 0;
  // The keyword texts, looked up for the lines of the file at once, and
  // again behind an include, which may have done anything.
  const char* includeOne = nullptr;
  const char* includeTwo = nullptr;
  const char* noAppend = nullptr;
  auto lookUpKeywords = [&] {
    includeOne = ScriptKeyword(__NINCLUDE);
    includeTwo = ScriptKeyword(__NRINCLUDE);
    noAppend = ScriptKeyword(__NO_INCL_PSH);
  };
  lookUpKeywords();
  while (get(r.buffer, size, f)) {
    char* line = r.buffer;
    size_t len = std::strlen(line);
    if (len == static_cast<size_t>(size - 1) && size <= kLargestLineBuffer) {
      // The line filled the buffer: read it again whole.
      move(f, -(size - 1));
      Free(r.buffer);
      r.buffer = nullptr;  // a cancel inside Malloc must not free it again
      size *= 2;
      r.buffer = Malloc(size);
      if (!r.buffer) break;
      continue;
    }
    if (line[0] == '#' && noAppend[0] && startsWith(line, noAppend)) noAutoAppends = 1;
    if (len > 0 && IsLineEnd(line[len - 1])) {
      // One line end, CR LF included, is stored as one CR, an include
      // line's too: a save writes the slots as they stand.
      size_t body = len - 1;
      if (line[body] == '\n' && body > 0 && line[body - 1] == '\r') body--;
      line[body] = '\r';
      line[body + 1] = 0;
      len = body + 1;
    }

    bool include = false;
    bool cut;
    if (!quoteState && line[0] == '#' && line[1] == '>') {
      cut = true;
    } else if (!quoteState && StartsWithEither(line, includeOne, includeTwo)) {
      cut = include = true;
    } else {
      cut = LookForColons(line, &quoteState) != 0;
    }
    if (cut && inflength(r.pending) > 0) CutPending(Result, r.pending);

    if (include) {
      AddToArray(Result, line, static_cast<SInt32>(len));
      if (DoNotLoadIncludes) continue;
      SInt32 slot = ArrayCount(Result);
      AddToArray(Result, nullptr, 0);
      FileRec file;
      // The recursion reads into its own buffers; this line stays put.
      bool read = FigureIncludeFile(&file, line) == noErr && CLoadFromFile(&file, Result);
      lookUpKeywords();
      if (read) continue;
      ConfigErr = IncludeNotFound;
      ArraySet(Result, slot, kFailedIncludeMark);
      AddToArray(Result, nullptr, 0);
      continue;
    }
    infstrcat(r.pending, line);
  }
  CutPending(Result, r.pending);
  AddToArray(Result, nullptr, 0);
  PopCancelProc();
  ReleaseDiskRead(&r);
}

SInt16 LoadIncluded(SInt16 pos) {
  if (pos < 1 || pos >= NumConfigStrings || ConfigStrings[pos] != kPendingIncludeMark ||
      !IsConfigString(ConfigStrings[pos - 1]))
    return 0;
  infstr result = newinfstr(kResultSize);
  if (!result) return 0;
  PushCancelProc(TossResult, result);
  SInt16 ok = 0;
  FileRec file;
  if (FigureIncludeFile(&file, ConfigStrings[pos - 1]) == noErr && CLoadFromFile(&file, result)) {
    // Slots are inserted only into the script file's own part; a pending
    // include anywhere else cannot take its strings.
    SInt32 k = ArrayCount(result) - 1;
    bool own = pos + 1 < scriptStringCount;
    SInt16 first = own && k <= SHRT_MAX ? NewBlockBefore(static_cast<SInt16>(pos + 1), static_cast<SInt16>(k)) : -1;
    if (first > 0) {
      SInt16 at = ConfigLocations[first];
      for (SInt32 j = 0; j < k; j++) {
        ConfigStrings[at + j] = ArrayAt(result, j);
        EntryIndexReplaced(static_cast<SInt16>(first + j));
      }
      ConfigStrings[pos] = nullptr;
      ok = 1;
    }
  }
  if (!ok) {
    ConfigStrings[pos] = kFailedIncludeMark;
    ConfigErr = IncludeNotFound;
  }
  PopCancelProc();
  tossinfstr(result);
  // The script window shows the slots by line; it must learn the new ones.
  if (ScriptSlotsChangedHook) ScriptSlotsChangedHook();
  return ok;
}
