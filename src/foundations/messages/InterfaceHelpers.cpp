// Interface and resource helpers (see the header).
#include "foundations/messages/InterfaceHelpers.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "foundations/environment/ResourceFiles.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/text/MacRoman.h"
#include "platform/text/PascalStrings.h"

// Reads the modifier keys, looks up resources by name or extended ID, measures windows, draws a
// grey outline and names the computer. GetExtendedID packs a file number and a resource ID into
// one value, which GetExtResource splits again. SetUpMentovaResFile and TakeDownResFile work as a
// pair through oldFrontResFile, and GetCurMacName keeps its answer in curMacName. Changes to
// resource loading and to the foreground colour are undone before the helper returns.
short oldFrontResFile = 0;

namespace {

// An empty first byte means the name is not worked out yet.
char curMacName[256];

const char* ProgramErrorHeader() { return ConstantString(GLOBAL_STRINGS, sc_PROGRAM_ERROR, "Program Error"); }

void ReportProgramError(const char* text) {
  // Icon 11 is not in MsgPrint's warning levels, so no safety level hides this report. With OK the
  // caller goes on, so callers must return by themselves.
  MsgPrint(ProgramErrorHeader(), 11, text, ALLOW_EXIT + ALLOW_OK + OK_DEFAULT, nullptr);
}

}  // namespace

short GetModifiers() {
  KeyMap keys;
  GetKeys(keys);
  short mods = 0;
  if (IsKeyDownInMap(keys, kVKCommand)) mods |= cmdKey;
  if (IsKeyDownInMap(keys, kVKShift)) mods |= shiftKey;
  if (IsKeyDownInMap(keys, kVKOption)) mods |= optionKey;
  if (IsKeyDownInMap(keys, kVKControl)) mods |= controlKey;
  return mods;
}

short QuickCheckForAction() {
  const EventModifiers watched = cmdKey | shiftKey | alphaLock | optionKey | controlKey;
  return (GetCurrentKeyModifiers() & watched) ? 1 : 0;
}

short IsArrowKeyCode(short code) {
  if (code >= 123 && code <= 126) return 1;
  // The four other codes count only when machineType is negative.
  if (VelmarEnv.theWorld.machineType < 0)
    return (code == 70 || code == 66 || code == 72 || code == 77) ? 1 : 0;
  return 0;
}

void EnableMenuItem_2(MenuHandle menu, short which, short on) {
  if (on)
    EnableMenuItem(menu, which);
  else
    DisableMenuItem(menu, which);
}

short windWidth(WindowPtr in_Wind) {
  Rect r;
  GetPortBounds(in_Wind, &r);
  return static_cast<short>(r.right - r.left);
}

short windHeight(WindowPtr in_Wind) {
  Rect r;
  GetPortBounds(in_Wind, &r);
  return static_cast<short>(r.bottom - r.top);
}

SInt32 GetExtendedID(ResType type, const char* name) {
  if (!name) return 0;
  Str255 pname;
  CopyCStringToPascal(name, pname);
  Boolean load = GetResLoad();
  // With loading off the lookup only finds the resource. The earlier setting is put back straight
  // after, also when nothing is found.
  SetResLoad(false);
  Handle h = GetNamedResource(type, pname);
  SetResLoad(load);
  if (!h) return 0;
  SInt16 file = HomeResFile(h);
  SInt16 id = 0;
  GetResInfo(h, &id, nullptr, nullptr);
  // Both halves go through UInt16 so that a negative ID does not spread its sign into the file
  // half: file 5 with ID -1 gives 0x0005FFFF.
  return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(file)) << 16) |
                             static_cast<UInt16>(id));
}

Handle GetExtResource(ResType type, SInt32 ext_id) {
  SInt16 file = static_cast<SInt16>(static_cast<UInt32>(ext_id) >> 16);
  // The cast brings back the sign: 0x0005FFFF splits into file 5 and ID -1.
  SInt16 id = static_cast<SInt16>(ext_id & 0xFFFF);
  if (file == 0) return Get1Resource(type, id);
  ResFileScope files(file);
  // A file that is no longer open would leave the current one in place,
  // and the lookup would answer another file's resource.
  if (ResError() != noErr) return nullptr;
  return Get1Resource(type, id);
}

MenuHandle GetNamedMenu(const char* str) {
  Str255 pname;
  CopyCStringToPascal(str ? str : "", pname);
  Boolean load = GetResLoad();
  SetResLoad(false);
  Handle h = GetNamedResource('MENU', pname);
  SetResLoad(load);
  if (!h) {
    std::snprintf(err_msg, sizeof err_msg, "Couldn't find named 'MENU': %.100s", str ? str : "");
    ReportProgramError(err_msg);
    return nullptr;
  }
  SInt16 id = 0;
  GetResInfo(h, &id, nullptr, nullptr);
  // Loading is back to the caller's setting here, and the lookup by ID starts in the file that
  // holds the named menu; another file may have a 'MENU' with the same ID.
  ResFileScope files(HomeResFile(h));
  return GetMenu(id);
}

void SetUpMentovaResFile(short /*id*/) {
  if (oldFrontResFile != 0) {
    ReportProgramError("Nested set-up res file.");
    return;
  }
  oldFrontResFile = CurResFile();
  UseResFile(ApplicationResource);
}

void TakeDownResFile() {
  if (oldFrontResFile == 0) {
    ReportProgramError("Can't take down res file.");
    return;
  }
  // The saved number goes back first and is then cleared, which lets the next set-up through.
  UseResFile(oldFrontResFile);
  oldFrontResFile = 0;
}

void DrawImage(short in_sRight, short in_sBottom, const Rect* in_pRect) {
  RGBColor saved;
  GetForeColor(&saved);
  const RGBColor grey = {0x8000, 0x8000, 0x8000};
  RGBForeColor(&grey);
  if (in_pRect)
    FrameRect(in_pRect);
  else
    LineTo(in_sRight, in_sBottom);
  RGBForeColor(&saved);
}

std::optional<std::string> GetMachineName() {
  char host[HOST_NAME_MAX + 1];
  if (gethostname(host, sizeof host) != 0) return std::nullopt;
  // gethostname need not end a name it had to cut, so the last byte is set here.
  host[HOST_NAME_MAX] = 0;
  if (!host[0]) return std::nullopt;
  return std::string(host);
}

const char* GetCurMacName() {
  if (curMacName[0]) return curMacName;
  if (auto name = GetMachineName()) {
    std::string roman = UTF8ToMacRoman(*name);
    // Cut after the conversion, when each character is one byte; 255 of them leave room for the
    // NUL copied below.
    if (roman.size() > 255) roman.resize(255);
    std::memcpy(curMacName, roman.c_str(), roman.size() + 1);
  }
  if (!curMacName[0]) {
    // Without a host name the last entry of macNames serves, or "Computer" when there is none,
    // giving "Computer 0". This answer is cached too.
    const char* base = macNames && macNameCount > 0 ? macNames[macNameCount - 1] : "Computer";
    std::snprintf(curMacName, sizeof curMacName, "%s %d", base, 0);
  }
  return curMacName;
}

namespace interface_test {
void ForgetMacName() { curMacName[0] = 0; }
}  // namespace interface_test
