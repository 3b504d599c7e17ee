// The mouse condition editor ("MouseState", 'MOSs'): whether clicks and
// movements count and the port they must happen in, as the words "Click",
// "Move" and "In" followed by the port's tokens. Every change is written
// into the attribute at once; the port is chosen in the Positions editor.
#include <cstring>
#include <string>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace {

constexpr const char kTemplateName[] = "Mouse";
enum : short { kOK = 1, kCancel = 2, kDefaultRing = 3, kClickBox = 4, kMoveBox = 5, kClickPicture = 6,
               kMovePicture = 7, kInBox = 8, kPortText = 9 };
constexpr short kPortFont = 4;
// The port text holds at most this many characters.
constexpr size_t kPortTextRoom = 79;
constexpr const char kEntireScreenText[] = "entire screen";

// Command-O OK, Command-period Cancel, Command-C Click, Command-M Move.
const unsigned char kKeyMap[] = {'#', 'o', kOK, 'O', kOK, '.', kCancel, 'c', kClickBox, 'C', kClickBox,
                                 'm', kMoveBox, 'M', kMoveBox, 0};

// The one open dialog's state (modal, never re-entered).
struct MouseState {
  EntryRef* E = nullptr;
  short click = 0, move = 0, in_port = 0;
  std::string portString;
};
MouseState state;

void Add(short at, const char* word, SInt16 deep = -8) {
  std::string w = word;
  AddATok(state.E, at, deep, w.data());
}

// Every token from `from` on, each followed by a blank; "entire screen"
// without any. Cut to the room of the text, never beyond.
std::string PortTextFrom(short from) {
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(state.E, &n, nullptr);
  std::string text;
  for (SInt16 i = from; toks && i < n; ++i) {
    text += toks[i].result.string ? toks[i].result.string : "";
    text += ' ';
  }
  if (toks) FreeToks(toks, n);
  if (text.empty()) text = kEntireScreenText;
  if (text.size() > kPortTextRoom) text.resize(kPortTextRoom);
  return text;
}


void DrawPortText(DialogPtr d, int16_t which) {
  Rect r{};
  GetDItemRect(d, which, &r);
  EraseRect(&r);
  if (!state.in_port) return;
  const short font = d->txFont, size = d->txSize;
  TextFont(kPortFont);
  TextSize(12);
  MoveTo(static_cast<short>(r.left + 2), static_cast<short>(r.bottom - 4));
  DrawText(state.portString.data(), 0, static_cast<short>(state.portString.size()));
  TextFont(font);
  TextSize(size);
}

CIconHandle NamedIcon(const char* name) {
  Str255 pname;
  StringToPString(name, pname);
  Handle h = GetNamedResource('cicn', pname);
  if (!h) return nullptr;
  SInt16 id = 0;
  ResType type = 0;
  Str255 got;
  GetResInfo(h, &id, &type, got);
  return GetCIcon(id);
}

// A picture button: its icon framed with a one-pixel shadow on the right
// and bottom, or moved one pixel right and down while pressed.
void DrawPicture(DialogPtr d, short which, short pressed) {
  Rect r{};
  GetDItemRect(d, which, &r);
  BeginWindowRedraw(&r, 0);
  EraseRect(&r);
  Rect face{r.top, r.left, static_cast<short>(r.bottom - 1), static_cast<short>(r.right - 1)};
  if (pressed) OffsetRect(&face, 1, 1);
  if (CIconHandle icon = NamedIcon(which == kClickPicture ? "MouseClick" : "MouseMove")) {
    Rect inner = face;
    InsetRect(&inner, 1, 1);
    PlotCIcon(&inner, icon);
    DisposeCIcon(icon);
  }
  FrameRect(&face);
  if (!pressed) {
    MoveTo(static_cast<short>(face.left + 1), face.bottom);
    LineTo(face.right, face.bottom);
    LineTo(face.right, static_cast<short>(face.top + 1));
  }
  EndWindowRedraw(1);
}

void DrawPictures(DialogPtr d, int16_t) {
  DrawPicture(d, kClickPicture, 0);
  DrawPicture(d, kMovePicture, 0);
}

DialogPtr trackedDialog = nullptr;
void PushButton(const Rect*, intptr_t which, short on) { DrawPicture(trackedDialog, static_cast<short>(which), on); }

// A picture's hit: at once from a key, else only when the button is let go
// over the picture.
bool HoldDown(DialogPtr d, short which, bool fromMouse) {
  if (!fromMouse) return true;
  Rect r{};
  GetDItemRect(d, which, &r);
  trackedDialog = d;
  PortSwitch port(d);
  const bool inside = TrackActionBox(&r, PushButton, which) != 0;
  return inside;
}

void ToggleClick(DialogPtr d) {
  state.click = state.click ? 0 : 1;
  SetDItemValue(d, kClickBox, state.click);
  if (state.click) Add(0, "Click");
  else KillATok(state.E, 0, -10);
}

void ToggleMove(DialogPtr d) {
  const short m = state.click ? 1 : 0;
  state.move = state.move ? 0 : 1;
  SetDItemValue(d, kMoveBox, state.move);
  if (state.move) Add(m, "Move");
  else KillATok(state.E, m, -10);
}

void ToggleIn(DialogPtr d) {
  const short n = static_cast<short>((state.click ? 1 : 0) + (state.move ? 1 : 0));
  state.in_port = state.in_port ? 0 : 1;
  SetDItemValue(d, kInBox, state.in_port);
  if (state.in_port) {
    Add(n, "In");
    state.portString = kEntireScreenText;
  } else {
    KillAllToksAfter(state.E, n, -1900);
    state.portString.clear();
  }
  InvalDItem(d, kPortText);
}

void ChoosePort(DialogPtr d, DCODParams* params) {
  if (state.click) KillATok(state.E, 0, -10);
  if (state.move) KillATok(state.E, 0, -10);
  KillATok(state.E, 0, -10);
  SendQORXInGroup('POS ', 0, 1, 'DCOD', 0, params);
  state.portString = PortTextFrom(0);
  InvalDItem(d, kPortText);
  char text[256] = {};
  GetOrSetExpression(state.E, 0, text, sizeof text, 1);
  // A port named by its entry is kept as the expression it is.
  if (std::strncmp(text, "PortName(", 9) == 0) Add(0, "In", -1900);
  else Add(0, "In");
  if (state.move) Add(0, "Move");
  if (state.click) Add(0, "Click");
}

// Whether the last event the dialog saw was a click (a picture's hit may
// also come from a key).
bool lastWasClick = false;

Boolean MouseKeyFilter(WindowPtr wind, EventRecord* event, int16_t* hit) {
  if (event->what != nullEvent) lastWasClick = event->what == mouseDown;
  return KeyFilter(wind, event, hit);
}

SInt16 MouseRun(DCODParams* params, const char*) {
  state = MouseState{};
  state.E = params->entry;
  if (!state.E) {
    params->returnValue = 0;
    return 1;
  }
  // The words go first, in their order; other tokens keep theirs.
  short p = 0;
  short* flags[] = {&state.click, &state.move, &state.in_port};
  const char* words[] = {"Click", "Move", "In"};
  for (int i = 0; i < 3; ++i) {
    const SInt16 k = IsInListOfToksWithVersions(state.E, words[i], nullptr);
    *flags[i] = k ? 1 : 0;
    if (!k) continue;
    Add(p, words[i]);
    KillATok(state.E, k, -10);
    ++p;
  }
  state.portString = state.in_port ? PortTextFrom(p) : "";

  DialogPtr d = OpenNamedDialog(kTemplateName, 0);
  if (!d) {
    params->returnValue = 0;
    return 1;
  }
  if (params->title) {
    Str255 t;
    StringToPString(std::string(params->title).substr(0, 255), t);
    SetWTitle(d, t);
  }
  ShowWindow(d);
  SetDItemValue(d, kClickBox, state.click);
  SetDItemValue(d, kMoveBox, state.move);
  SetDItemValue(d, kInBox, state.in_port);
  // Item 1 carries the outline and answers Return and Enter; item 3 draws it.
  SetDItemProc(d, kDefaultRing, OutlineDefaultItemProc);
  SetDialogDefaultItem(d, kOK);
  SetDItemProc(d, kClickPicture, DrawPictures);
  SetDItemProc(d, kMovePicture, [](DialogPtr, int16_t) {});
  SetDItemProc(d, kPortText, DrawPortText);
  keyMapping = kKeyMap;
  InvalDItem(d, kPortText);

  short hit = 0;
  do {
    hit = 0;
    ZYMModalDialog(MouseKeyFilter, &hit);
    switch (hit) {
      case kClickBox: ToggleClick(d); break;
      case kClickPicture:
        if (HoldDown(d, kClickPicture, lastWasClick)) ToggleClick(d);
        break;
      case kMoveBox: ToggleMove(d); break;
      case kMovePicture:
        if (HoldDown(d, kMovePicture, lastWasClick)) ToggleMove(d);
        break;
      case kInBox: ToggleIn(d); break;
      case kPortText:
        if (state.in_port) ChoosePort(d, params);
        break;
      default: break;
    }
  } while (hit != kOK && hit != kCancel);
  CloseNamedDialog(d, kTemplateName);
  params->returnValue = hit == kOK ? 1 : 0;
  return 1;
}

}  // namespace

SInt16 MouseMain(SInt32 msg, SInt16, void* data, SInt32) { return EditorFrameMain(msg, data, 'MOSs', false, MouseRun); }

namespace mouse_test {
// The port text as the dialog shows it.
std::string PortText() { return state.portString; }
}  // namespace mouse_test
