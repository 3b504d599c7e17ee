// The application's own string-constant lists, read from the resource file
// that the build made, for test suites that need the program's real texts.
#pragma once

#include <string>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"

class AppStringLists {
 public:
  // Opens the application's resource file and loads its lists in place of
  // those installed before, which `Unload` puts back. Answers the file's
  // reference number: not above 0 when the file was not built.
  static SInt16 Load() {
    saved() = constantStrings;
    constantStrings = nullptr;
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    file() = OpenResFilePath(path.c_str(), fsRdPerm);
    if (file() > 0) LoadStringConstants();
    return file();
  }
  // Opens the file again after a test closed it, so that `Unload` closes
  // the file that is open; the lists stay as they are.
  static SInt16 Reopen() {
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    file() = OpenResFilePath(path.c_str(), fsRdPerm);
    return file();
  }
  static void Unload() {
    if (constantStrings) {
      for (short i = 0; i < STRING_CONSTANTS_COUNT; i++) FreeStringConstantList(constantStrings[i]);
      Free(constantStrings);
    }
    FreeStringConstantList(macNames);
    macNames = nullptr;
    constantStrings = saved();
    saved() = nullptr;
    if (file() > 0) CloseResFile(file());
    file() = -1;
  }

 private:
  static char***& saved() {
    static char*** lists = nullptr;
    return lists;
  }
  static SInt16& file() {
    static SInt16 ref = -1;
    return ref;
  }
};
