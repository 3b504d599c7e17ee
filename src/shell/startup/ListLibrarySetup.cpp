// The list library's memory and error procedures as the shell installs them.
#include "shell/startup/ListLibrarySetup.h"

#include <cstdio>

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"

ExpZoneRec* listZone = nullptr;

void InstallListLibrary() {
  if (!listZone) {
    listZone = CreateExpZone(kListZoneSize, 0, sizeof(ZYMListStruct));
    if (listZone) ZoneCombineFreeBlocks(listZone, 0);
  }
  SetListMemoryProcs(ListAlloc, ListDealloc);
  SetListHandleProcs(MallocListHandle, FreeHandle, ResizeHandle);
  SetCheckMemoryProc(ListAllocSize);
  SetListErrorHandler(HandleListErrors);
}

// The list library judges each call by the last memory error, so success
// must clear it and failure must leave it set.
Ptr ListAlloc(SInt32 size) {
  auto p = static_cast<Ptr>(ExpZoneMalloc(listZone, size));
  LMSetMemErr(p ? noErr : memFullErr);
  return p;
}

OSErr ListDealloc(Ptr ptr) {
  OSErr err = ExpZoneFree(listZone, ptr) ? noErr : memWZErr;
  LMSetMemErr(err);
  return err;
}

SInt16 ListAllocSize(Ptr ptr) { return static_cast<SInt16>(AllocInExpZone(listZone, ptr)); }

Handle MallocListHandle(SInt32 size) { return MallocHandle(size, 0); }

void HandleListErrors(OSErr err, SInt16 line, const char* where) {
  char text[256];
  char header[256];
  if (line >= 0)
    std::snprintf(text, sizeof text, "Memory error at line %hd: %hd", line, err);
  else
    std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_leht, "Memory error: %hd"),
                  err);
  std::snprintf(header, sizeof header, ConstantString(ZYM_SHELL_MESSAGES, __sgm_lebt, "%s Error"),
                where ? where : "Memory");
  FatalError(header, text);
}
