// Choosing the script or project to open (see the header).
#include "shell/scripts/FileChoice.h"

#include "foundations/files/FileChoosers.h"
#include "foundations/messages/Messages.h"
#include "platform/files/FinderInfo.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"

namespace {
constexpr OSType kCreator = 'vlmr';
constexpr OSType kTextType = 'TEXT';
constexpr OSType kProjectType = 'SETS';
constexpr OSType kUnknownType = 0x3F3F3F3F;  // '????'
}  // namespace

short AcceptScriptOrProjectFile(const FileRec* file, OSType* type) {
  FInfo info{};
  Str255 name;
  c2pstrcpy(name, file->name);
  const bool readable = HGetFInfo(file->vRefNum, file->parID, name, &info) == noErr;
  if (type) *type = readable ? info.fdType : kUnknownType;
  if (readable && (info.fdCreator == kCreator || info.fdType == kTextType)) return 1;
  MsgPrint("Choose Script or Project", 0, "This document is not in the required format.", ALLOW_OK + OK_DEFAULT,
           nullptr);
  return 0;
}

short FindScriptOrProjectFile(const char* prompt, FileRec* rec) {
  const OSType types[] = {kTextType, kProjectType};
  NavTypeListHandle saved = g_FileTypeList;
  g_FileTypeList = NewNavTypeList(kCreator, 2, types);
  const short chosen = FindFile(prompt, rec);
  if (g_FileTypeList) DisposeHandle(reinterpret_cast<Handle>(g_FileTypeList));
  g_FileTypeList = saved;
  if (!chosen) return 0;
  OSType type = kUnknownType;
  const short accepted = AcceptScriptOrProjectFile(rec, &type);
  lastFoundType = type;
  return accepted;
}
