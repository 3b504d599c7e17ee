// Opening dialogs from their templates and closing them, with the places
// of named dialogs kept in the home resource file.
#include "toolkit/dialogs/OpenDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/environment/ResourceFiles.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/environment/UserOptions.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "toolkit/dialogs/DialogPopups.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/drawing/DrawingHelpers.h"

WindowPtr openDialogsBehind = kFirstWindowOfClass;

namespace {

constexpr ResType kPlaceType = 'DPOS';
constexpr Size kPlaceBytes = 4;
constexpr short kLastSystemWithoutMovableModals = 0x06FF;
constexpr short kProgramErrorIcon = 11;

// Reports a dialog that cannot be opened; only the quit button is offered.
void ReportOpenFailure(const char* format, short number) {
  char text[80];
  std::snprintf(text, sizeof text, format, number);
  MsgPrint(ConstantString(GLOBAL_STRINGS, sc_PROGRAM_ERROR, "Program Error"), kProgramErrorIcon, text,
           ALLOW_EXIT | EXIT_DEFAULT, LogFP);
}

int16_t ReadBE16(const char* p) {
  return static_cast<int16_t>((static_cast<uint8_t>(p[0]) << 8) | static_cast<uint8_t>(p[1]));
}

void WriteBE16(char* p, int16_t v) {
  p[0] = static_cast<char>(static_cast<uint16_t>(v) >> 8);
  p[1] = static_cast<char>(v & 0xFF);
}

bool IsPlainDialogKind(short kind) { return kind >= dBoxProc && kind <= altDBoxProc; }

// Moves the dialog to its remembered place in the home file when that
// place is still on the screen: its corner always, and for the plain
// boxes, which cannot be dragged back, the whole window. A place shorter
// than its 4 bytes counts as none.
bool PlaceAtRemembered(DialogPtr dial, ConstStr255Param name, short kind) {
  if (HomeResource <= 0 || name[0] == 0) return false;
  UseResFile(HomeResource);
  Handle place = Get1NamedResource(kPlaceType, name);
  if (!place) return false;
  bool moved = false;
  if (*place && GetHandleSize(place) >= kPlaceBytes) {
    const int16_t top = ReadBE16(*place);
    const int16_t left = ReadBE16(*place + 2);
    const Rect& screen = VelmarEnv.screen;
    const Rect& port = dial->portRect;
    const int extentV = IsPlainDialogKind(kind) ? port.bottom - port.top : 0;
    const int extentH = IsPlainDialogKind(kind) ? port.right - port.left : 0;
    moved = left > screen.left && top > screen.top && top + extentV < screen.bottom && left + extentH < screen.right;
    if (moved) MoveWindow(dial, left, top, false);
  }
  ReleaseResource(place);
  return moved;
}

// From the template's fields with a copy of its item list, so the dialog
// gets the platform's colour port and controls; made hidden, so it does
// not show at the template's place first.
DialogPtr MakeFromFields(DialogTemplate* t, short id) {
  Handle ditl = GetResource('DITL', t->itemsID);
  if (!ditl || !*ditl) {
    ReportOpenFailure("Dialog items not found: %hd", t->itemsID);
    return nullptr;
  }
  Handle items = ditl;
  if (HandToHand(&items) != noErr) {
    ReportOpenFailure("Dialog could not be made: %hd", id);
    return nullptr;
  }
  if (t->procID == kOldFloatingDialogKind) t->procID = kUtilityFloatingDialogKind;
  DialogPtr dial = NewColorDialog(nullptr, &t->boundsRect, t->title, false, t->procID, openDialogsBehind,
                                  t->goAwayFlag, t->refCon, items);
  if (!dial) {
    DisposeHandle(items);
    ReportOpenFailure("Dialog could not be made: %hd", id);
  }
  return dial;
}

// The dialog's own colours come with the template itself.
bool HasOwnColors(short id) {
  SetResLoad(false);
  Handle colors = GetResource('dctb', id);
  SetResLoad(true);
  return colors != nullptr;
}

// Writes the dialog's top-left corner into the 'DPOS' named `name` in the
// home file, making one when there is none. A failed write loses only the
// place, so it is logged rather than shown.
void RememberPlace(DialogPtr dial, const char* name) {
  if (HomeResource <= 0) return;
  PortSwitch port(dial);
  ResFileScope files(HomeResource);
  Str255 pname;
  CopyCStringToPascal(name, pname);
  Handle place = Get1NamedResource(kPlaceType, pname);
  OSErr err = noErr;
  if (place) {
    if (!*place) LoadResource(place);
    if (GetHandleSize(place) < kPlaceBytes) SetHandleSize(place, kPlaceBytes);
    err = MemError();
  } else if ((place = NewHandle(kPlaceBytes)) != nullptr) {
    AddResource(place, kPlaceType, Unique1ID(kPlaceType), pname);
    err = ResError();
    if (err != noErr) {
      DisposeHandle(place);
      place = nullptr;
    }
  } else {
    err = memFullErr;
  }
  if (place && err == noErr) {
    short left = 0, top = 0;
    GetWindTopLeft(dial, &left, &top);
    WriteBE16(*place, top);
    WriteBE16(*place + 2, left);
    ChangedResource(place);
    WriteResource(place);
    err = ResError();
    if (err == noErr) ReleaseResource(place);
  }
  if (err != noErr && LogFP) {
    char line[320];
    std::snprintf(line, sizeof line, "The place of dialog \"%s\" was not remembered (error %d).", name, err);
    log_entry(LogFP, line);
  }
}

}  // namespace

DialogPtr RealOpenADialog(short rfile, short id, short pleaseShow) {
  ResFileScope files;
  if (rfile > 0) UseResFile(rfile);
  Handle dlog = GetResource('DLOG', id);
  DialogTemplate t{};
  if (!dlog || !ReadDialogTemplate(dlog, &t)) {
    UseResFile(files.saved());
    ReportOpenFailure("Dialog not found: %hd", id);
    return nullptr;
  }
  HNoPurge(dlog);
  Str255 name;
  GetResInfo(dlog, nullptr, nullptr, name);
  if (VelmarEnv.theWorld.systemVersion <= kLastSystemWithoutMovableModals && t.procID == movableDBoxProc)
    t.procID = dBoxProc;

  DialogPtr dial = nullptr;
  bool showTemplate = false;
  if (!VelmarEnv.theWorld.hasColorQD || HasOwnColors(id)) {
    dial = GetNewDialog(id, nullptr, openDialogsBehind);
    if (!dial) ReportOpenFailure("Dialog could not be made: %hd", id);
  } else {
    dial = MakeFromFields(&t, id);
    showTemplate = t.visible;
  }
  if (!dial) {
    HPurge(dlog);
    return nullptr;
  }

  const bool moved = PlaceAtRemembered(dial, name, t.procID);
  // The dialog is placed and shown with the caller's file current.
  UseResFile(files.saved());
  if (!moved && !(t.refCon & kDialogKeepsTemplatePlace)) CenterDial(dial, -1, -1);
  if (pleaseShow || showTemplate) ShowWindow(dial);
  HPurge(dlog);
  return dial;
}

DialogPtr OpenADialog(short id, short show) { return RealOpenADialog(ApplicationResource, id, show); }

DialogPtr OpenNamedDialog(const char* name, short show) {
  Str255 pname;
  CopyCStringToPascal(name ? name : "", pname);
  SetResLoad(false);
  Handle dlog = GetNamedResource('DLOG', pname);
  SetResLoad(true);
  if (!dlog) {
    char text[300];
    std::snprintf(text, sizeof text, "Dialog \"%s\" not found", name ? name : "");
    FatalError(ConstantString(GLOBAL_STRINGS, sc_EMPTY_STRING, ""), text);
    return nullptr;
  }
  SInt16 id = 0;
  GetResInfo(dlog, &id, nullptr, nullptr);
  return RealOpenADialog(HomeResFile(dlog), id, show);
}

void CloseADialog(DialogPtr dial, short id) {
  if (!dial) return;
  if (id < 0) {
    CloseNamedDialog(dial, nullptr);
    return;
  }
  Str255 name;
  name[0] = 0;
  if (ApplicationResource > 0) {
    ResFileScope files(ApplicationResource);
    SetResLoad(false);
    Handle dlog = Get1Resource('DLOG', id);
    SetResLoad(true);
    if (dlog) GetResInfo(dlog, nullptr, nullptr, name);
  }
  char cname[256];
  std::memcpy(cname, name + 1, name[0]);
  cname[name[0]] = 0;
  CloseNamedDialog(dial, cname);
}

void CloseNamedDialog(DialogPtr dial, const char* name) {
  if (!dial) return;
  if (name && name[0] && options.rememWindows) RememberPlace(dial, name);
  // A later dialog may get the same address: nothing may still name this one.
  if (undo_dialog == dial) ForgetTextUndo();
  SetDialogPopupRec(dial, nullptr);
  DisposeDialog(dial);
}
