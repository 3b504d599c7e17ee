// The style editor's main, its dialog set-up and item hits, and the
// modeless window's event, idle and close procedures. Every change is
// written into the script when the user makes it; a modeless window keeps
// its own change record, undone when it closes with Cancel.
#include "attributes/style/StyleEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/ColorPicker.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "runtime/extensions/QORX.h"
#include "script/edit/ChangeRecords.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "shell/services/AsyncEditors.h"
#include "shell/startup/ShellGlobals.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"

namespace sty {
// The closing 0 ends the loop in FillInSizes.
const short standardSizes[7] = {9, 12, 14, 18, 24, 48, 0};
// Both flags are set again by SetUpADialog at each opening: this one says whether RGB colours can
// be used, colorDeep whether the main screen can show a real grey.
Boolean colorOK = true;
Boolean colorDeep = true;
}  // namespace sty

using sty::rec;

namespace {

// The record every style window carries; registered only for modeless windows.
struct StyleWindowRec {
  // RegisterWindow is given a pointer to this member, so the whole record has to outlive the
  // registration.
  WindowProcRec procs{};
  AttribsRec* rec = nullptr;
  WindowPtr wind = nullptr;
};
// Holds modal and modeless dialogs alike, from SetUpADialog until CloseStyleWindow.
std::vector<StyleWindowRec*>& OpenWindows() {
  static std::vector<StyleWindowRec*> open;
  return open;
}
StyleWindowRec* RecordOf(WindowPtr wind) {
  for (StyleWindowRec* w : OpenWindows())
    if (w->wind == wind) return w;
  return nullptr;
}

// Called after a hit has been handled, but not for OK and Cancel, which leave HitItem earlier.
style_test::HitHook hitHook = nullptr;

// Command-period cancels; nothing else is mapped.
const unsigned char kStyleKeys[] = {'#', '.', kStyCancel, 0};

// Face bits of the check boxes 7 to 14.
constexpr short kFaceBits[8] = {0x20, 0x01, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80};

// Unlike the function of this name in StyleDrawing.cpp, it needs a current record.
bool PartIs(short a, short b) { return rec->dmode == setStyle || rec->dmode == a || rec->dmode == b; }

// Parses the message words into a fresh record.
void ParseWords(const char* text, AttribsRec* r) {
  *r = AttribsRec{};
  r->dmode = setStyle;
  const char* parts[6] = {"style", "font", "size", "face", "mode", "color"};
  if (!text) text = "";
  // The first match in table order decides, not the first in the text: words with both "size" and
  // "font" give 2, for font. Without a match the mode stays setStyle.
  for (short i = 0; i < 6; ++i)
    if (stristr(text, parts[i])) {
      r->dmode = static_cast<short>(i + 1);
      break;
    }
  if (stristr(text, "Attrib")) r->writeAttr = 1;
  if (stristr(text, "Async")) r->async = 1;
  if (stristr(text, "Builder")) r->builder = 1;
  if (const char* pos = stristr(text, "Pos")) {
    // A token index is never negative; beyond 16 bits it stays at the last.
    char* end = nullptr;
    const long n = std::strtol(pos + 3, &end, 10);
    // "Pos12" gives 12 and "Pos99999" gives 32767; "Pos" without a number leaves the position as
    // it was.
    if (end != pos + 3) r->position = static_cast<short>(std::clamp<long>(n, 0, 32767));
  }
}

// The size text of item 23 as a size: 1 to 32767, else none.
bool SizeOfText(DialogPtr dial, short* size) {
  Str255 t;
  GetDItemText(dial, kStySizeText, t);
  char text[256];
  std::memcpy(text, t + 1, t[0]);
  text[t[0]] = 0;
  const char* p = text;
  while (*p == ' ') ++p;
  // Turns away empty text, signs and letters before strtol sees them. Trailing text is ignored, so
  // "12pt" counts as 12.
  if (*p < '0' || *p > '9') return false;
  // strtol saturates, so any text beyond 16 bits lands above the bound.
  const long v = std::strtol(p, nullptr, 10);
  if (v < 1 || v > 32767) return false;
  *size = static_cast<short>(v);
  return true;
}

// Starts from black and adds the primaries of the item: yellow gets red and green. An item not
// named here stays black.
void SetColorOfItem(short item) {
  RGBColor& c = rec->style.color;
  c = RGBColor{};
  if (item == whiteItem || item == redItem || item == magentaItem || item == yellowItem) c.red = 65535;
  if (item == whiteItem || item == greenItem || item == cyanItem || item == yellowItem) c.green = 65535;
  if (item == whiteItem || item == blueItem || item == cyanItem || item == magentaItem) c.blue = 65535;
}

void RedrawItem(DialogPtr dial) { UpdateStyleDialog(dial, kStySample); }

// Runs the editor for one entry. returnValue becomes 0 for Cancel or a dialog that did not open, 1
// for OK or a window found for the same entry and part, and -1 for a modeless window that stays
// open.
short RunStyle(DCODParams* params, const char* options) {
  AttribsRec setup{};
  ParseWords(options, &setup);
  const SInt32 code = StyleWindowCode(setup.dmode);
  if (GetRefWindow(params->entry, code, 1)) {
    params->returnValue = 1;
    return 1;
  }
  keyMapping = kStyleKeys;
  DialogPtr dial = SetUpADialog(params, setup);
  if (!dial) {
    params->returnValue = 0;
    return 1;
  }
  if (!rec->async) {
    short retVal = 1;
    short more = 1;
    // A cancel from inside the loop closes the dialog on its way out.
    PushCancelProc([](LogicalAddress w) { CloseStyleWindow(static_cast<WindowPtr>(w)); }, dial);
    while (more) {
      int16_t hit = 0;
      ZYMModalDialog(nullptr, &hit);
      // Redrawing another style window moves the shared record to that window's, so it is fetched
      // again before HitItem uses it.
      rec = StyleRecOf(dial);
      if (hit > 0) more = HitItem(dial, hit, &retVal);
    }
    // Taken off before the normal close, so that a later cancel does not close this dialog again.
    PopCancelProc();
    CloseStyleWindow(dial);
    params->returnValue = retVal;
    return 1;
  }
  // SetUpADialog left recording on. It stops here so that changes made outside this window stay
  // out of its record; StyleWindowEvent turns it on again around each event.
  StopRememberingChanges(rec->changes);
  // Balanced by TrashRef in CloseStyleWindow.
  UntrashRef(rec->entry);
  RegisterRefWindow(rec->entry, dial, code);
  params->returnValue = -1;
  return 1;
}

}  // namespace

// 'ST' in the high half and the mode in the low one, so mode 3 gives 0x53540003. Each part of an
// entry's style thus has a window code of its own.
SInt32 StyleWindowCode(short dmode) { return static_cast<SInt32>((UInt32{'S'} << 24) | (UInt32{'T'} << 16)) | dmode; }

AttribsRec* StyleRecOf(WindowPtr wind) {
  StyleWindowRec* w = RecordOf(wind);
  return w ? w->rec : nullptr;
}

// Opens the dialog, makes its record, reads the style from the script and shows the result. Null
// means the dialog could not be opened, and then no record has been made. Otherwise the record
// lives until CloseStyleWindow.
DialogPtr SetUpADialog(DCODParams* params, const AttribsRec& setup) {
  // A modeless window is movable with a close box: the template is changed
  // in memory for this opening only, so modal runs keep the plain box.
  Handle dlog = nullptr;
  UInt8 saved[6] = {};
  if (setup.async) {
    Str255 name;
    CopyCStringToPascal("Style", name);
    dlog = GetNamedResource('DLOG', name);
    // In a 'DLOG' the bounds take bytes 0 to 7, the window type 8 and 9, and the close box flag is
    // at 12. The length check covers the six bytes saved from offset 8.
    if (dlog && GetHandleSize(dlog) >= 14) {
      // A purged template would be read from the file again, without the changes.
      HNoPurge(dlog);
      auto* p = reinterpret_cast<UInt8*>(*dlog);
      std::memcpy(saved, p + 8, 6);
      p[8] = 0;
      p[9] = noGrowDocProc;
      p[12] = 1;
    } else {
      dlog = nullptr;
    }
  }
  DialogPtr dial = OpenNamedDialog("Style", 0);
  if (dlog) {
    // The handle is dereferenced anew because opening the dialog may have moved the block.
    std::memcpy(reinterpret_cast<UInt8*>(*dlog) + 8, saved, 6);
    HPurge(dlog);
  }
  if (!dial) return nullptr;

  auto* w = new StyleWindowRec;
  w->wind = dial;
  w->rec = new AttribsRec{};
  AttribsRec* r = w->rec;
  r->dmode = setup.dmode;
  r->async = setup.async;
  r->writeAttr = setup.writeAttr;
  r->builder = setup.builder;
  r->position = setup.position;
  r->entry = params->entry;
  r->closeID = 0;
  w->procs.data = reinterpret_cast<intptr_t>(r);
  OpenWindows().push_back(w);
  // FillInSizes and the other control functions work on the shared record, so it is set before
  // they are called.
  rec = r;
  if (r->async) {
    r->changes = NewChangesRecord();
    // On before the script is read, so that anything the set-up itself writes can be undone too.
    StartRememberingChanges(r->changes);
    w->procs.verify = 42;
    w->procs.closeWithConfig = 1;
    w->procs.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
    w->procs.EventProc = StyleWindowEvent;
    w->procs.CloseProc = CloseStyleWindow;
    w->procs.NeedTimeProc = StyleWindowBackground;
    RegisterWindow(dial, &w->procs);
  }

  PortSwitch port(dial);
  Str255 title;
  CopyCStringToPascal(params->title ? params->title : "", title);
  SetWTitle(dial, title);
  bool hasBackground = false;
  {
    // An entry without a Background is a normal case that just hides the item, so the error is
    // kept quiet for this one lookup.
    QuietReads quiet(kQuietAttribNotFound);
    hasBackground = LocateAttrib(r->entry, "Background") != nullptr;
  }
  if (!hasBackground) VisDItem(dial, kStyBackground, 0);

  sty::colorOK = VelmarEnv.theWorld.hasColorQD;
  GDHandle main = GetMainDevice();
  // More than 2 bits a pixel are needed for a usable grey; below that, disabled items are dimmed
  // with a pattern.
  sty::colorDeep = sty::colorOK && main && (**(**main).gdPMap).pixelSize > 2;
  r->versions = nullptr;
  // Only a modeless window takes version markers, as only it can meet changes made elsewhere while
  // it is open.
  StyReadStyleFromScript(r->entry, r->writeAttr, r->builder, r->async ? &r->versions : nullptr, 1);
  if (sty::colors) {
    // The item opens the colour picker, which is of no use without Color QuickDraw.
    if (sty::colorOK)
      EnableMenuItem(sty::colors, defineItem);
    else
      DisableMenuItem(sty::colors, defineItem);
  }

  SetDItemProc(dial, kStySample, UpdateStyleDialog);
  SetControlPositions(dial);
  if (r->dmode != setStyle && r->dmode != setFace)
    for (short i = kStyFirstFace; i <= kStyLastFace; ++i) EnableDItem(dial, i, 0);
  SetDItemProc(dial, kStyGreyedSize, [](DialogPtr d, int16_t) { DrawGrayTextBox(d, kStyGreyedSize, kStySizeText); });
  if (r->dmode == setStyle || r->dmode == setSize)
    VisDItem(dial, kStyGreyedSize, 0);
  else
    VisDItem(dial, kStySizeText, 0);

  ShowWindow(dial);
  SelectWindow(dial);
  DrawDialog(dial);
  RefreshPort();
  return dial;
}

// Takes new markers after the window's own write. With the old ones StyleWindowBackground would
// see that write as a change from elsewhere and reload the dialog.
void UpdateRecVersions() {
  if (!rec || !rec->versions) return;
  FreeVersionMarkers(rec->versions);
  rec->versions = nullptr;
  StyReadStyleFromScript(rec->entry, rec->writeAttr, rec->builder, &rec->versions, 0);
}

// Applies one hit to the current record. It returns 0 when the dialog is to close, with *retVal 0
// for Cancel, and 1 to go on. Cases that change nothing clear `write`, which skips the sample and
// the script.
short HitItem(DialogPtr dial, short hit, short* retVal) {
  *retVal = 1;
  StimulusStyle& s = rec->style;
  bool write = true;
  switch (hit) {
    case kStyOK:
      return 0;
    case kStyCancel:
      *retVal = 0;
      return 0;
    case kStyModePopUp: {
      // A part this window may not change acts as if nothing had been chosen.
      const short chosen = PartIs(setMode, setMode) ? StyPopUpMenu(dial, sty::modes, hit, s.mode + 1) : 0;
      if (chosen) {
        s.mode = static_cast<short>(chosen - 1);
        RedrawItem(dial);
      } else {
        write = false;
      }
      break;
    }
    case kStyFontPopUp: {
      const short chosen = PartIs(setFont, setFont) ? StyPopUpMenu(dial, sty::fonts, hit, s.whichFont) : 0;
      if (chosen) {
        s.whichFont = chosen;
        // Sets the font number from the new item, which the sample drawn next depends on.
        FillInSizes(dial);
        RedrawItem(dial);
      } else {
        write = false;
      }
      break;
    }
    case kStySizeArrow:
      if (!PartIs(setSize, setSize) || !StyTextPopUpMenu(dial)) {
        write = false;
        break;
      }
      // The chosen size is in the text item now, so it is read the same way as a typed one.
      [[fallthrough]];
    case kStySizeText: {
      short size = 0;
      // Text that is empty or out of range while the user types leaves the last good size in
      // place.
      if (!SizeOfText(dial, &size) || size == s.size)
        write = false;
      else
        s.size = size;
      break;
    }
    case kStyColorPopUp: {
      if (!PartIs(setColor, setColor)) {
        write = false;
        break;
      }
      const short chosen = StyPopUpMenu(dial, sty::colors, hit, s.colorItem);
      if (chosen && chosen != s.colorItem) {
        const short previous = s.colorItem;
        s.colorItem = chosen;
        RedrawItem(dial);
        if (chosen == defineItem) {
          Str255 prompt;
          CopyCStringToPascal("Text Color:", prompt);
          // The picker fills a copy, so cancelling it leaves the colour alone and only the menu
          // item has to go back.
          RGBColor out = s.color;
          if (GetColor(Point{0, 0}, prompt, &s.color, &out)) {
            s.color = out;
          } else {
            s.colorItem = previous;
          }
          // The picker puts up a window of its own, so the port is set back to this dialog.
          SetPort(dial);
          RedrawItem(dial);
        } else {
          // The sample drawn above still had the old colour; the DrawSample after the switch shows
          // the new one.
          SetColorOfItem(chosen);
        }
      }
      break;
    }
    default:
      if (hit >= kStyFirstFace && hit <= kStyLastFace) {
        const short bit = kFaceBits[hit - kStyFirstFace];
        // Flips just this bit, and the box follows the result: a face of 0x03 hit with 0x01
        // becomes 0x02, unchecked.
        s.face = static_cast<short>(s.face ^ bit);
        SetDItemValue(dial, hit, (s.face & bit) ? 1 : 0);
      }
      break;
  }
  if (write) {
    DrawSample(dial);
    WriteStyleToScript(rec->entry, rec->writeAttr, 1);
    if (rec->versions) UpdateRecVersions();
  }
  if (hitHook) hitHook(dial, hit);
  return 1;
}

// Handles one event of a modeless window. Recording is on only while the hit is handled, and the
// inner block gives the port back before the window may be closed.
short StyleWindowEvent(WindowPtr wind, EventRecord* evt) {
  rec = StyleRecOf(wind);
  if (!rec) return 1;
  int16_t hit = 0;
  short more = 1;
  short retVal = 1;
  {
    PortSwitch port(wind);
    StartRememberingChanges(rec->changes);
    if (SuperKeyFilter(wind, evt, &hit) && hit > 0) more = HitItem(wind, hit, &retVal);
  }
  StopRememberingChanges(rec->changes);
  if (!more) {
    // Mode 0 tells CloseStyleWindow to undo the recorded changes. Closing in another way leaves
    // the mode set and keeps them.
    if (retVal == 0) rec->dmode = 0;
    CloseStyleWindow(wind);
  }
  return 1;
}

// On idle time, reloads the style when the script's versions no longer match the markers. It does
// nothing while script reading is suspended.
void StyleWindowBackground(WindowPtr wind) {
  rec = StyleRecOf(wind);
  if (!rec || ScriptReadSuspended || !rec->versions || SameVersions(rec->versions)) return;
  PortSwitch port(wind);
  StartRememberingChanges(rec->changes);
  FreeVersionMarkers(rec->versions);
  rec->versions = nullptr;
  StyReadStyleFromScript(rec->entry, rec->writeAttr, rec->builder, &rec->versions, 1);
  // The controls take the new values before the whole dialog is drawn again.
  SetControlPositions(wind);
  Rect all = wind->portRect;
  BeginWindowRedraw(&all, 1);
  DrawDialog(wind);
  EndWindowRedraw(1);
  StopRememberingChanges(rec->changes);
}

// The one way out for both kinds of window: the end of the modal loop, the cancel procedure and
// the window's close procedure all come here. A window already closed has no record, so a second
// call does nothing.
short CloseStyleWindow(WindowPtr wind) {
  StyleWindowRec* w = RecordOf(wind);
  if (!w) return 1;
  AttribsRec* r = w->rec;
  rec = r;
  if (r->async) RemoveWindowFromAsyncList(wind);
  RefWindowClosed(wind);
  // A modal dialog never gets a change list, so there is nothing to undo or forget here.
  if (r->changes.list) {
    if (r->dmode)
      ForgetChanges(r->changes);
    else
      UndoChanges(r->changes);
  }
  if (r->versions) FreeVersionMarkers(r->versions);
  r->versions = nullptr;
  if (r->async) {
    TrashRef(r->entry);
    // Must come before the record is deleted, since the registration points into it.
    DeregisterWindow(wind);
  }
  OpenWindows().erase(std::find(OpenWindows().begin(), OpenWindows().end(), w));
  // The calls above may have moved the shared record to another window's; it is cleared only if it
  // would be left pointing at freed memory.
  if (rec == r) rec = nullptr;
  delete r;
  delete w;
  CloseNamedDialog(wind, "Style");
  return 1;
}

// Menus are loaded before the frame sees the init message and released before it sees the deinit
// one. Each message goes on to the frame, which is given RunStyle to run the editor.
SInt16 StyleMain(SInt32 msg, SInt16, void* data, SInt32) {
  if (msg == kQORXInit) StyLoadMenus();
  if (msg == kQORXDeinit) StyReleaseMenus();
  return EditorFrameMain(msg, data, 'STYL', true, RunStyle);
}

namespace style_test {
void SetHitHook(HitHook hook) { hitHook = hook; }
}  // namespace style_test
