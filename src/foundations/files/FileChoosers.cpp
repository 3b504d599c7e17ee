// The Navigation wrappers over the platform's chooser, the one-shot type
// filter, and `FindFile` / `PutFile`.
#include "foundations/files/FileChoosers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"

// Dialog requests are translated into the platform chooser's own request and answer types, and its
// answers back into reply records. FindFile and PutFile build options, call a wrapper inside a
// system-modal bracket and turn its code into 0 or 1. Each wrapper resets the reply before asking,
// so a cancelled dialog leaves one that NavGetFileSpec refuses. The type filter in g_pFileTypes is
// shared state that lasts for one open dialog, whatever its outcome, while the type list and the
// creator code stay for later calls.
OSType lastFoundType = kUnknownFileType;
NavTypeListHandle g_FileTypeList = nullptr;
char* g_pFileTypes = nullptr;

namespace {

constexpr OSType kAnySignature = '****';
constexpr OSType kDefaultType = 'TEXT';
constexpr OSType kOwnSignature = 'vlmr';

OSType g_programCreator = 0;
bool g_haveCreator = false;
NavEventUPP g_eventProc = nullptr;

// The choosers' own event procedure: the platform's dialogs need nothing.
void ignoreNavEvent(SInt32, NavCBRec*, void*) {}

// The creator is fetched on first use and kept. A separate flag records that, so no creator value
// has to double as "not fetched yet".
OSType programCreator() {
  if (!g_haveCreator) {
    g_programCreator = GetProcessNumber();
    g_haveCreator = true;
  }
  return g_programCreator;
}

std::vector<OSType> typesOf(NavTypeListHandle list) {
  std::vector<OSType> types;
  if (!list || !*list) return types;
  const SInt32 room = (GetHandleSize(reinterpret_cast<Handle>(list)) -
                       static_cast<SInt32>(offsetof(NavTypeList, osType))) / static_cast<SInt32>(sizeof(OSType));
  // The stored count is capped by what the handle can hold, so a count that is too large never
  // reads past the block. The types start at offset 8, so a 16-byte handle has room for (16 - 8) /
  // 4 = 2 types, and a count of 5 yields 2. A negative count yields none.
  const SInt32 count = std::min<SInt32>((*list)->osTypeCount, room);
  for (SInt32 i = 0; i < count; ++i) types.push_back((*list)->osType[i]);
  return types;
}

// The filter made from `g_pFileTypes`: its whole four-character types, and
// names ending ".aiff" when one of them is 'AIFF'.
std::function<bool(const FSSpec&, const FInfo&, bool)> oneShotFilter(const char* fileTypes) {
  std::vector<OSType> types;
  bool aiff = false;
  const size_t length = std::strlen(fileTypes);
  // Only whole groups of four are taken: "TEXTSE" has length 6, so 'TEXT' is read at 0 and the
  // loop ends at 4 because 8 exceeds 6.
  for (size_t i = 0; i + 4 <= length; i += 4) {
    const auto* c = reinterpret_cast<const unsigned char*>(fileTypes + i);
    // The first character goes into the highest byte, so "TEXT" becomes 0x54455854. Reading the
    // bytes as unsigned keeps a character above 127 from spreading sign bits over the others.
    const OSType type = (OSType(c[0]) << 24) | (OSType(c[1]) << 16) | (OSType(c[2]) << 8) | OSType(c[3]);
    types.push_back(type);
    if (type == 'AIFF') aiff = true;
  }
  // The types are captured by value, so the filter does not depend on the text block it was made
  // from.
  return [types, aiff](const FSSpec& item, const FInfo& info, bool isFolder) {
    if (isFolder) return true;
    for (OSType t : types) {
      if (info.fdType == t) return true;
    }
    if (!aiff) return false;
    const std::string name = PStringToString(item.name);
    const size_t dot = name.rfind('.');
    // The comparison is exact and in lower case: "tone.aiff" passes, "tone.AIFF" does not unless
    // its Finder type matches.
    return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "aiff") == 0;
  };
}

// The system-modal bracket around a chooser, closed on every way out.
struct SystemModal {
  SystemModal() { StartSystemModal(); }
  ~SystemModal() { EndSystemModal(); }
  // A copy would run the destructor twice for one start, so copying is ruled out.
  SystemModal(const SystemModal&) = delete;
  SystemModal& operator=(const SystemModal&) = delete;
};

}  // namespace

NavTypeListHandle NewNavTypeList(OSType signature, SInt16 count, const OSType* types) {
  if (count < 0) return nullptr;
  // The block has room for at least one type, as the struct declares: a count of 0 takes 8 + 4 =
  // 12 bytes, a count of 3 takes 20.
  const SInt32 size = static_cast<SInt32>(offsetof(NavTypeList, osType) + sizeof(OSType) * std::max<SInt16>(count, 1));
  Handle h = NewHandle(size);
  if (!h) return nullptr;
  auto list = reinterpret_cast<NavTypeListHandle>(h);
  (*list)->componentSignature = signature;
  (*list)->reserved = 0;
  (*list)->osTypeCount = count;
  // The caller's array must hold at least count entries; with a count of 0 it is not read and may
  // be null.
  for (SInt16 i = 0; i < count; ++i) (*list)->osType[i] = types[i];
  return list;
}

OSErr NavGetDefaultDialogOptions(NavDialogOptions* options) {
  *options = NavDialogOptions{};
  return noErr;
}

// Every field except version is put back, which lets a caller pass the same reply to several
// dialogs in a row.
void NavSetDefaultValues(NavReplyRecord* reply) {
  reply->validRecord = false;
  reply->replacing = false;
  reply->isStationery = false;
  reply->translationNeeded = false;
  reply->selectionCount = 0;
  reply->selection = FSSpec{};
  reply->keyScript = -1;
  reply->fileTranslation = nullptr;
}

OSErr NavChooseOneFile(NavReplyRecord* out_NavReplyRecord, NavTypeListHandle in_hFileTypeList,
                       const NavDialogOptions* in_pDialogOptions, const FSSpec* in_pDefaultLocation,
                       NavEventUPP in_EventProc, NavPreviewUPP in_PreviewProc,
                       NavObjectFilterUPP in_FilterProc) {
  NavSetDefaultValues(out_NavReplyRecord);
  NavDialogOptions options;
  if (in_pDialogOptions) {
    options = *in_pDialogOptions;
  } else {
    NavGetDefaultDialogOptions(&options);
  }
  if (!in_PreviewProc) options.dialogOptionFlags &= ~kNavAllowPreviews;
  const NavEventUPP eventProc = in_EventProc ? in_EventProc : g_eventProc ? g_eventProc : ignoreNavEvent;
  (void)eventProc;  // the platform's dialogs send no events

  ChooseFileRequest request;
  request.prompt = PStringToString(options.message);
  if (in_pDefaultLocation) request.defaultLocation = *in_pDefaultLocation;
  // While the one-shot filter is set, both the type list and in_FilterProc are ignored.
  if (g_pFileTypes) {
    request.filter = oneShotFilter(g_pFileTypes);
  } else {
    NavTypeListHandle made = nullptr;
    if (!in_hFileTypeList) made = NewNavTypeList(kAnySignature, 1, &kDefaultType);
    request.types = typesOf(in_hFileTypeList ? in_hFileTypeList : made);
    // typesOf has already copied the types, so the temporary list can go at once. The caller's own
    // list is never disposed of here.
    if (made) DisposeHandle(reinterpret_cast<Handle>(made));
    if (in_FilterProc) {
      const std::vector<OSType> types = request.types;
      request.filter = [types, in_FilterProc](const FSSpec& item, const FInfo& info, bool isFolder) {
        // An empty type list lets files of every type through to in_FilterProc. Folders skip the
        // type test but are still put to in_FilterProc.
        if (!isFolder && !types.empty() && std::find(types.begin(), types.end(), info.fdType) == types.end())
          return false;
        return in_FilterProc(&item, &info, isFolder, nullptr) != 0;
      };
    }
  }

  FSSpec chosen;
  const OSErr err = CurrentFileChooser().ChooseOneFile(request, &chosen);
  // The filter is released before the error is looked at, so a cancelled dialog uses it up too and
  // the next one does not inherit it. Resetting the pointer also prevents a second Free of the
  // same block.
  if (g_pFileTypes) {
    Free(g_pFileTypes);
    g_pFileTypes = nullptr;
  }
  if (err != noErr) return -1;
  out_NavReplyRecord->validRecord = true;
  out_NavReplyRecord->selectionCount = 1;
  out_NavReplyRecord->selection = chosen;
  return noErr;
}

OSErr NavDesignateFile(NavReplyRecord* out_NavReplyRecord, OSType in_FileType, OSType in_Creator,
                       const FSSpec* in_pDefaultLocation, const NavDialogOptions* in_pDialogOptions,
                       NavEventUPP in_EventProc) {
  NavSetDefaultValues(out_NavReplyRecord);
  NavDialogOptions options;
  if (in_pDialogOptions) {
    options = *in_pDialogOptions;
  } else {
    NavGetDefaultDialogOptions(&options);
  }
  (void)in_EventProc;

  SaveFileRequest request;
  request.prompt = PStringToString(options.message);
  request.defaultName = PStringToString(options.savedFileName);
  request.fileType = in_FileType;
  request.creator = in_Creator == kUnknownFileType ? programCreator() : in_Creator;
  if (in_pDefaultLocation) request.defaultLocation = *in_pDefaultLocation;
  // Here the flag is tested as a single bit, whereas the answer 2 below needs the options to equal
  // it exactly. With kNavAllowPreviews added, the platform is still told not to confirm, but the
  // answer for an existing file is 0.
  request.confirmReplacement = (options.dialogOptionFlags & kNavDontConfirmReplacement) == 0;

  SaveFileReply answer;
  if (CurrentFileChooser().DesignateFile(request, &answer) != noErr) return 1;
  out_NavReplyRecord->validRecord = true;
  out_NavReplyRecord->replacing = answer.replacing;
  out_NavReplyRecord->selectionCount = 1;
  out_NavReplyRecord->selection = answer.file;
  if (answer.replacing && options.dialogOptionFlags == kNavDontConfirmReplacement) return 2;
  return 0;
}

OSErr NavGetFileSpec(FSSpec* out_FSSpec, const NavReplyRecord* in_NavReplyRecord) {
  if (!in_NavReplyRecord->validRecord || in_NavReplyRecord->selectionCount < 1) return paramErr;
  *out_FSSpec = in_NavReplyRecord->selection;
  return noErr;
}

OSErr NavGetFileSpecForFolder(FSSpec* out_FSSpec, const NavReplyRecord* in_NavReplyRecord) {
  FSSpec item;
  OSErr err = NavGetFileSpec(&item, in_NavReplyRecord);
  // The result goes through a local, so the caller's out_FSSpec stays untouched unless the
  // catalogue lookup succeeds too.
  if (err != noErr) return err;
  CatInfo info;
  err = FSpGetCatInfo(&item, &info);
  if (err != noErr) return err;
  *out_FSSpec = item;
  return noErr;
}

OSType GetProcessNumber() { return kOwnSignature; }

void InitNavDialogs() {
  g_eventProc = ignoreNavEvent;
  programCreator();
  // A list that already exists is kept, so calling this again neither leaks a handle nor discards
  // types set since.
  if (!g_FileTypeList) g_FileTypeList = NewNavTypeList(kAnySignature, 1, &kDefaultType);
}

short FindFile(const char* prompt, FileRec* file_rec) {
  // Declared first, so it is destroyed last and the bracket closes on each return below.
  SystemModal modal;
  NavDialogOptions options;
  NavGetDefaultDialogOptions(&options);
  CopyCStringToPascal(prompt ? prompt : "", options.message);
  NavReplyRecord reply;
  // On a cancel neither file_rec nor lastFoundType changes, so lastFoundType still describes the
  // earlier choice.
  if (NavChooseOneFile(&reply, g_FileTypeList, &options, nullptr, nullptr, nullptr, nullptr) != noErr)
    return 0;
  FSSpec spec;
  if (NavGetFileSpec(&spec, &reply) != noErr) return 0;
  FSSpecToFileRec(&spec, file_rec);
  FInfo info;
  // Failing to read the type does not fail the choice: the caller still gets 1, with lastFoundType
  // set to kUnknownFileType.
  lastFoundType = FSpGetFInfo(&spec, &info) == noErr ? info.fdType : kUnknownFileType;
  return 1;
}

short PutFile(ConstStr255Param Prompt, NavReplyRecord* reply, ConstStr255Param OrigName,
              short shortCircuitReplaceWarning, PutFileExisting existing) {
  (void)shortCircuitReplaceWarning;
  SystemModal modal;
  NavDialogOptions options;
  NavGetDefaultDialogOptions(&options);
  // A file written anew is confirmed by the dialog's own "replace?"; only
  // appending asks here instead.
  if (existing == kPutFileAppends) options.dialogOptionFlags = kNavDontConfirmReplacement;
  // A null prompt or name leaves the empty string that the default options hold.
  if (Prompt) Pstrcpy(options.message, Prompt);
  if (OrigName) Pstrcpy(options.savedFileName, OrigName);
  for (;;) {
    // The codes are turned round for the caller: 1 (cancelled or failed) becomes 0, and 0
    // (designated) becomes 1. Only 2 goes on to the notice, and it can come back only for
    // kPutFileAppends, since the default flags differ from kNavDontConfirmReplacement.
    const OSErr result = NavDesignateFile(reply, kDefaultType, kUnknownFileType, nullptr, &options, nullptr);
    if (result == 1) return 0;
    if (result == 0) return 1;
    // An existing file: its data is appended to, never replaced.
    if (MsgPrint("Files", 1, "The existing file will be appended.",
                 NULLIFY_CANCEL + OK_DEFAULT + ALLOW_CANCEL + ALLOW_OK, nullptr) == MSG_OK) {
      // The reply still holds the file designated in this pass. After another answer the loop asks
      // again, and NavDesignateFile clears the reply first.
      return 1;
    }
  }
}
