// Script file strings to `FileRec`s and back: the two parsers (`Str2FileRec`
// for names, colon paths and "name @ folder", `StrToFileRec` for the
// script-relative "name @ folder") and the writers (`FileRec2Str`,
// `FileRecToStr`, `GetShortPath`).
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/environment/DefaultFolder.h"
#include "foundations/files/FileRec.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

namespace {

bool isParseBlank(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }
bool isNameBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimTrailing(std::string_view s, bool (*blank)(char)) {
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The default volume and folder of bare names: the script's, or the File
// Manager's while the shell has set none.
void defaultFolder(SInt16* vRefNum, SInt32* dirID) {
  if (defaultVRefNum != 0) {
    *vRefNum = defaultVRefNum;
    *dirID = defaultProjectDir;
  } else {
    HGetVol(nullptr, vRefNum, dirID);
  }
}

// The folder that holds folder `dirID`; dirNFErr above a volume's root.
OSErr parentFolder(SInt16 vRefNum, SInt32 dirID, SInt32* parent) {
  FSSpec self;
  const OSErr err = FSMakeFSSpec(vRefNum, dirID, nullptr, &self);
  if (err != noErr) return err;
  if (self.parID == fsRtParID) return dirNFErr;
  *parent = self.parID;
  return noErr;
}

// The folder `name` inside folder `dirID`.
OSErr childFolder(SInt16 vRefNum, SInt32 dirID, std::string_view name, SInt32* child) {
  if (name.size() > 255) return bdNamErr;
  Str255 pname;
  StringToPString(name, pname);
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vRefNum, dirID, pname, &spec);
  if (err != noErr) return err;
  CatInfo info;
  err = FSpGetCatInfo(&spec, &info);
  if (err != noErr) return err;
  if (!info.isFolder) return dirNFErr;
  *child = info.dirID;
  return noErr;
}

std::vector<std::string> splitColons(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t colon = path.find(':', start);
    parts.push_back(path.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return parts;
}

void emptyRec(FileRec* rec) {
  rec->name[0] = 0;
  rec->vRefNum = 0;
  rec->parID = 0;
}

bool isNoFile(const FileRec* rec) {
  return rec->vRefNum == 0 && rec->parID == 0 && std::strcmp(rec->name, kNoFileName) == 0;
}

}  // namespace

OSErr Str2FileRec(FileRec* rec, const char* string) { return Str2FileRecWithParse(rec, string, 0); }

OSErr Str2FileRecWithParse(FileRec* rec, const char* string, short parse) {
  std::string_view s(string);
  if (parse) {
    while (!s.empty() && isParseBlank(s.front())) s.remove_prefix(1);
    s = trimTrailing(s, isParseBlank);
  }
  if (!s.empty() && s.front() == '"') {
    s.remove_prefix(1);
    if (!s.empty()) s.remove_suffix(1);
  }

  // "name @ folder": with several at signs the text between the last two
  // is the name. Only a blank after the sign is skipped, so "n@:f:" keeps
  // its leading colon.
  bool haveAtName = false;
  std::string_view atName;
  size_t pos = 0;
  for (;;) {
    const size_t hit = s.find_first_of(":@", pos);
    if (hit == std::string_view::npos || s[hit] == ':') break;
    atName = trimTrailing(s.substr(pos, hit - pos), isNameBlank);
    haveAtName = true;
    pos = hit + 1;
    if (pos < s.size() && s[pos] == ' ') ++pos;
  }
  std::string_view path = s.substr(pos);

  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  std::string_view name;
  const size_t lastColon = path.rfind(':');
  if (lastColon == std::string_view::npos) {
    // No colon: the default folder; a folder part without one is ignored.
    defaultFolder(&vRefNum, &dirID);
    name = haveAtName ? atName : path;
  } else {
    size_t at;  // the first character after the volume or the first colon
    if (path.front() == ':') {  // relative to folder 0
      defaultFolder(&vRefNum, &dirID);
      if (defaultVRefNum != 0) dirID = 0;
      at = 1;
    } else {
      const size_t colon = path.find(':');
      if (colon > 255) return bdNamErr;
      Str255 volName;
      StringToPString(path.substr(0, colon), volName);
      const OSErr err = GetVolumeRefNum(volName, &vRefNum);
      if (err != noErr) return err;
      dirID = fsRtDirID;
      at = colon + 1;
    }
    // Folder names and upward moves (an empty name) up to the last colon.
    // The folder reached goes into the designation, so it names the file
    // in that folder.
    while (at <= lastColon) {
      const size_t end = path.find(':', at);
      const std::string_view part = path.substr(at, end - at);
      const OSErr err = part.empty() ? parentFolder(vRefNum, dirID, &dirID)
                                     : childFolder(vRefNum, dirID, part, &dirID);
      if (err != noErr) return err;
      at = end + 1;
    }
    name = haveAtName ? atName : path.substr(lastColon + 1);
  }
  if (name.size() > 255) return bdNamErr;
  std::memcpy(rec->name, name.data(), name.size());
  rec->name[name.size()] = 0;
  rec->vRefNum = vRefNum != 0 ? vRefNum : defaultVRefNum;
  rec->parID = dirID;
  return noErr;
}

OSErr StrToFileRec(FileRec* io_rec, const char* string) {
  std::string s(string);
  const size_t firstAt = s.find('@');
  if (firstAt != std::string::npos && (firstAt == 0 || s[firstAt - 1] != ' ')) s.insert(firstAt, " ");

  const size_t sep = s.find(" @ ");
  if (sep == std::string::npos) {
    // A bare name in the default folder, filled whether or not it exists.
    if (s.size() > 255) {
      emptyRec(io_rec);
      return bdNamErr;
    }
    std::memcpy(io_rec->name, s.c_str(), s.size() + 1);
    io_rec->vRefNum = defaultVRefNum;
    io_rec->parID = defaultProjectDir;
    SInt16 vRefNum;
    SInt32 dirID;
    defaultFolder(&vRefNum, &dirID);
    Str255 pname;
    StringToPString(s, pname);
    FSSpec spec;
    return FSMakeFSSpec(vRefNum, dirID, pname, &spec);
  }

  const std::string name = s.substr(0, sep);
  const std::string folder = s.substr(sep + 3);
  std::string full;
  if (folder.size() >= 2 && folder[0] == ':' && folder[1] == ':') {
    // Up from the script folder once, then once for each further colon.
    std::string base = g_ScriptPath;
    size_t colons = folder.find_first_not_of(':');
    if (colons == std::string::npos) colons = folder.size();
    bool failed = base.empty();
    for (size_t up = 1; up < colons && !failed; ++up) {
      const size_t cut = base.rfind(':');
      if (cut == std::string::npos) {
        failed = true;  // a volume's root has no parent
      } else {
        base.erase(cut);
      }
    }
    if (failed) {
      emptyRec(io_rec);
      return dirNFErr;
    }
    full = base + ":" + folder.substr(colons) + name;
  } else if (!folder.empty() && folder[0] == ':') {
    full = std::string(g_ScriptPath) + folder + name;
  } else {
    full = folder + name;
  }

  FSSpec spec;
  OSErr err = HFSPathMakeRef(full.c_str(), &spec);
  if (err == noErr) {
    CatInfo info;
    err = FSpGetCatInfo(&spec, &info);
    if (err == noErr && info.isFolder) err = notAFileErr;
  }
  if (err != noErr) {
    emptyRec(io_rec);
    return err;
  }
  return FSSpecToFileRec(&spec, io_rec);
}

std::string GetShortPath(const std::vector<std::string>& in_FileArray,
                         const std::vector<std::string>& in_ScriptArray) {
  size_t shared = 0;
  while (shared < in_FileArray.size() && shared < in_ScriptArray.size() &&
         in_FileArray[shared] == in_ScriptArray[shared]) {
    ++shared;
  }
  std::string out(in_ScriptArray.size() - shared + 1, ':');
  for (size_t i = shared; i < in_FileArray.size(); ++i) {
    if (i > shared) out += ':';
    out += in_FileArray[i];
  }
  return out;
}

OSErr FileRecToStr(std::string* out_pFileName, const FileRec* in_FileRec) {
  FSSpec spec;
  OSErr err = FileRecToFSSpec(in_FileRec, &spec);
  if (err != noErr) return err;
  CatInfo info;
  err = FSpGetCatInfo(&spec, &info);
  if (err != noErr) return err;
  std::string path;
  err = FSSpecToColonPath(&spec, &path);
  if (err != noErr) return err;

  const std::string script = g_ScriptPath;
  if (!script.empty() && path.size() > script.size() && path.compare(0, script.size(), script) == 0 &&
      path[script.size()] == ':') {
    *out_pFileName = path.substr(script.size());
  } else if (!script.empty() && in_FileRec->vRefNum == defaultVRefNum) {
    *out_pFileName = GetShortPath(splitColons(path), splitColons(script));
  } else {
    *out_pFileName = path;
  }
  return noErr;
}

OSErr FileRec2Str(char* string, const FileRec* rec, short reverseNotation, int size) {
  if (size <= 0) return bdNamErr;
  string[0] = 0;
  std::string out;
  OSErr err = noErr;
  if ((defaultVRefNum != 0 && defaultVRefNum == rec->vRefNum && rec->parID == defaultProjectDir) ||
      isNoFile(rec)) {
    out = std::string(rec->name, strnlen(rec->name, sizeof rec->name));
  } else {
    std::string path;
    err = FileRecToStr(&path, rec);
    if (err != noErr) return err;
    if (reverseNotation) {
      out = std::string(rec->name, strnlen(rec->name, sizeof rec->name)) + " @ " +
            path.substr(0, path.rfind(':') + 1);
    } else {
      out = path;
    }
  }
  if (out.size() >= static_cast<size_t>(size)) return bdNamErr;
  std::memcpy(string, out.c_str(), out.size() + 1);
  return noErr;
}
