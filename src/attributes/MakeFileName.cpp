// The file-name attribute editor ("MakeFileName"): joins the pieces of
// "Strings", reduced to initials where their entry asks, adds the folder
// and stores the name as the entry's own value.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr SInt32 kPieceSize = 256;   // 255 characters
constexpr SInt32 kInitialsSize = 32; // 31 initials
constexpr size_t kNameLimit = 999;

// An optional sign and digits, blanks around.
bool IsInteger(const char* s) {
  while (*s == ' ') ++s;
  if (*s == '+' || *s == '-') ++s;
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  while (std::isdigit(static_cast<unsigned char>(*s))) ++s;
  while (*s == ' ') ++s;
  return *s == 0;
}

void Initials(const char* piece, char* out) {
  SInt32 n = 0;
  for (const char* p = piece; *p && n < kInitialsSize - 1;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    char c = *p;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out[n++] = c;
    while (*p && *p != ' ') ++p;
  }
  out[n] = 0;
}

// A piece from the script must not name a folder or split the name: only
// "Folder" may, through the " @ " that joins it.
void MakeSafePiece(std::string& piece) {
  for (char& c : piece)
    if (c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
  for (size_t at = piece.find(" @ "); at != std::string::npos; at = piece.find(" @ ", at + 1)) piece[at + 1] = '_';
}

bool FirstTokenTrue(EntryRef* attrib) {
  const char* tok = attrib ? GetATokWithInfoAndVersions(attrib, 0, nullptr, nullptr) : nullptr;
  if (!tok) return false;
  return !(std::strcmp(tok, "0") == 0 || stricmp_2(tok, GlobalString(sc_FALSE_WORD)) == 0);
}

EntryRef* QuietAttrib(EntryRef* ref, const char* keyword) {
  EntryRef* found = nullptr;
  {
    QuietReads quiet(kQuietAttribNotFound);
    found = LocateAttrib(ref, keyword);
  }
  return found;
}

SInt16 MakeFileNameRun(DCODParams* params, const char*) {
  EntryRef* entry = params->entry;
  char entryName[kPieceSize] = "";
  GetEntryName(entryName, entry);
  char header[kPieceSize + 48];
  std::snprintf(header, sizeof header, "MakeFileName function in \"%s\" entry", entryName);

  std::string name;
  if (EntryRef* strings = QuietAttrib(entry, "Strings")) {
    // One value at a time, each with the entries it was reached through.
    for (SInt16 i = 0;; ++i) {
      TokInfo info{};
      const char* value = GetATokWithInfoAndVersions(strings, i, &info, nullptr);
      if (!value) {
        FreeTokInfo(&info);
        break;
      }
      char piece[kPieceSize];
      nstrcpy_(piece, value, kPieceSize);
      if (info.refs && !IsInteger(piece)) {
        EntryRef* useInitials = nullptr;
        {
          QuietReads quiet(kQuietAttribNotFound);
          useInitials = LocateAttribFromInherit(info.refs, "UseInitials");
        }
        if (FirstTokenTrue(useInitials)) {
          char initials[kInitialsSize];
          Initials(piece, initials);
          nstrcpy_(piece, initials, kPieceSize);
        }
      }
      FreeTokInfo(&info);
      std::string safe = piece;
      MakeSafePiece(safe);
      name += safe;
      if (name.size() > kNameLimit) {
        MsgPrint(header, 2, "String is too long to be used as a file name", 36, LogFP);
        params->returnValue = 0;  // reached only when the cancel is not taken
        return 1;
      }
    }
  }
  EntryRef* folder = QuietAttrib(entry, "Folder");
  EntryRef* useDir = QuietAttrib(entry, "UseDir");
  if (folder && useDir && FirstTokenTrue(useDir)) {
    const char* dir = GetATokWithInfoAndVersions(folder, 0, nullptr, nullptr);
    if (dir) {
      const std::string withFolder = name + " @ " + dir;
      // The folder counts against the limit like any piece.
      if (withFolder.size() > kNameLimit) {
        MsgPrint(header, 2, "String is too long to be used as a file name", 36, LogFP);
        params->returnValue = 0;
        return 1;
      }
      name = withFolder;
    }
  }
  std::string stored = name;
  SetOrAddATok(entry, 0, stored.data());
  params->returnValue = 1;
  return 1;
}

}  // namespace

SInt16 MakeFileNameMain(SInt32 msg, SInt16, void* data, SInt32) {
  return EditorFrameMain(msg, data, 'MFN ', false, MakeFileNameRun);
}
