// The places list of the file dialogs and where its folders are found.
#include "platform/navigation/ChooserPlaces.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/files/FileSpec.h"

namespace {

struct Folder {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
};

Folder g_application;
Folder g_script;

std::string Home() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// The desktop's folder for `key` (XDG_DESKTOP_DIR, ...) from
// user-dirs.dirs, whose values are "$HOME/..." or absolute; empty when
// the file does not name it.
std::string UserDir(const std::string& home, const std::string& key) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string file = (config && *config == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) return home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
    return {};
  }
  return {};
}

bool FolderAt(const std::string& path, Folder* folder) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return GetPOSIXFolderID(path, &folder->vRefNum, &folder->dirID) == noErr;
}

// A folder of the desktop's own: its named folder, else `fallback` in the
// home folder. A desktop that names the home folder itself has none.
bool DesktopOwn(const char* key, const char* fallback, Folder* folder) {
  const std::string home = Home();
  if (home.empty()) return false;
  std::string path = UserDir(home, key);
  if (path.empty()) path = home + "/" + fallback;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == home) return false;
  return FolderAt(path, folder);
}

bool Exists(const Folder& folder) {
  std::string path;
  return folder.vRefNum != 0 && GetFolderPOSIXPath(folder.vRefNum, folder.dirID, &path) == noErr;
}

}  // namespace

std::vector<ChooserPlace> ChooserPlaces() {
  std::vector<ChooserPlace> places;
  auto add = [&](PlaceKind kind, const char* label, const Folder& f) {
    places.push_back({kind, label, f.vRefNum, f.dirID});
  };
  Folder f;
  if (FolderAt(Home(), &f)) add(PlaceKind::kHome, "Home", f);
  if (DesktopOwn("XDG_DESKTOP_DIR", "Desktop", &f)) add(PlaceKind::kDesktop, "Desktop", f);
  if (DesktopOwn("XDG_DOCUMENTS_DIR", "Documents", &f)) add(PlaceKind::kDocuments, "Documents", f);
  if (Exists(g_script)) add(PlaceKind::kScript, "Script Folder", g_script);
  if (Exists(g_application)) add(PlaceKind::kApplication, "Application Folder", g_application);
  return places;
}

bool ChooserDesktop(SInt16* vRefNum, SInt32* dirID) {
  Folder f;
  if (!DesktopOwn("XDG_DESKTOP_DIR", "Desktop", &f)) return false;
  *vRefNum = f.vRefNum;
  *dirID = f.dirID;
  return true;
}

void SetChooserApplicationFolder(SInt16 vRefNum, SInt32 dirID) { g_application = {vRefNum, dirID}; }

void SetChooserScriptFolder(SInt16 vRefNum, SInt32 dirID) { g_script = {vRefNum, dirID}; }
