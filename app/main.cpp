// The program's entry point: it opens the application's resource file,
// starts the screen and audio back ends and the window layer, and hands
// over to the shell's life cycle, which never returns. Paths on the
// command line are the documents handed in at launch; `--list-resources`
// only reports what the resource file holds; `--quit-when-idle` quits at
// the first idle pass (for timing the start and for tests).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ProgramHooks.h"
#include "platform/dialogs/Dialog.h"
#include "platform/files/FileSpec.h"
#include "platform/files/ForkIO.h"
#include "platform/navigation/ChooserPlaces.h"
#include "platform/resources/Resources.h"
#include "platform/screen/Screen.h"
#include "platform/sound/output/AudioDevice.h"
#include "platform/windows/Window.h"
#include "shell/events/EventLoop.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/Startup.h"

namespace {

// The resource file lies beside the program, or one folder up in the build
// tree, where the program itself sits in app/.
std::string FindApplicationResources() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "Mentova.rsrc";
  std::string dir(buf.data(), static_cast<size_t>(n));
  dir.erase(dir.rfind('/') + 1);
  for (const char* rel : {"Mentova.rsrc", "../Mentova.rsrc"}) {
    const std::string path = dir + rel;
    if (::access(path.c_str(), R_OK) == 0) return path;
  }
  return dir + "Mentova.rsrc";
}

std::string TypeText(ResType type) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((type >> shift) & 0xFF);
    s += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return s;
}

// `--list-resources`: what the application's resource file holds, by type,
// for checking a build without starting the program.
int ListResources(const std::string& path) {
  std::printf("Resources loaded from %s:\n", path.c_str());
  int total = 0;
  const SInt16 types = Count1Types();
  for (SInt16 i = 1; i <= types; ++i) {
    ResType type = 0;
    Get1IndType(&type, i);
    const SInt16 count = Count1Resources(type);
    total += count;
    std::printf("  '%s' %d\n", TypeText(type).c_str(), count);
  }
  std::printf("%d types, %d resources.\n", types, total);
  return 0;
}

// Documents are named from where the program was started, before the
// application's folder becomes the current one.
std::string Absolute(const char* path) {
  char resolved[PATH_MAX];
  return ::realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

}  // namespace

int main(int argc, char** argv) {
  InstallProgramHooks();
  bool list = false;
  std::vector<std::string> documents;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--list-resources")
      list = true;
    else if (std::string(argv[i]) == "--quit-when-idle")
      quitWhenIdle = 1;
    else
      documents.push_back(Absolute(argv[i]));
  }

  const std::string path = FindApplicationResources();
  const SInt16 ref = OpenResFilePath(path.c_str(), fsRdPerm);
  if (ref < 0) {
    std::fprintf(stderr, "Mentova: cannot open the application's resources %s (error %d).\n", path.c_str(),
                 ResError());
    return 1;
  }
  ApplicationResource = ref;
  if (list) return ListResources(path);
  // The application's folder is that of its resource file.
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  if (GetPOSIXFolderID(path.substr(0, path.rfind('/')), &vRefNum, &dirID) == noErr) {
    HSetVol(nullptr, vRefNum, dirID);
    // The file dialogs offer it among their places.
    SetChooserApplicationFolder(vRefNum, dirID);
  }

  // The screens are the displays, at their sizes and places: a run covers
  // its display unscaled, and a second display is a second screen.
  ScreenOptions screen;
  screen.screensFromDisplays = true;
  // The window maps with the desktop, the menu bar and the splash drawn.
  screen.hiddenUntilDrawn = true;
  StartScreen(ScreenBackendChoice::kAuto, screen);
  StartAudio(AudioBackendChoice::kAuto);
  InitWindows();
  InitDialogs(nullptr);
  FillVelmarEnvFromSystem();
  MentovaMain(documents);
}
