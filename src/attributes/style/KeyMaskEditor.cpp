// The keyboard mask editor ("KeyState(KEYs)"): the dialog "Keyboard Mask",
// in which every key pressed, with its modifiers, becomes a key name
// written into the edited attribute at once; one list row per token, kept
// in step with the tokens by every edit.
#include "attributes/style/KeyMaskEditor.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/clipboard/Scrap.h"
#include "platform/events/KeyLayout.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/resources/Resources.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace keymask {
// Records key presses as names in a list where row n and token n of the edited attribute hold the
// same text. RunKeyboard fills the list from the tokens and runs ModalLoop until `over` is set.
// Keys arrive through EventProc and KeyboardCommandHook and end in PutKeyInScript; buttons go
// through HandleClicks and menu commands through editProc. Each edit reaches the attribute at
// once, so cancelling reverts nothing here and only makes the returned value 0.
ListHandle keyList = nullptr;
EntryRef* toksRef = nullptr;
Handle kchr = nullptr;
// KeyTranslate keeps its dead-key state here between calls; each run starts it at 0.
UInt32 KeyTransState = 0;
// While 1, Backspace, the dialog's own keys and some Command letters work the dialog; while 0 they
// are recorded like other keys. The setting carries over to the next run, unlike `physical`.
short equivs = 1;
short physical = 0;
// Holds kKeyOK or kKeyCancel once the dialog is to end, and 0 until then.
short over = 0;
}  // namespace keymask

using namespace keymask;

namespace {

bool layoutHidden = false;
ListDialogItemStruct listRec{};
WindowProcRec procs{};

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kReturn = 13;
constexpr unsigned char kEnter = 3;

void EnableSelectionButtons(DialogPtr dial, bool on) {
  EnableDItem(dial, kKeyDelete, on ? 1 : 0);
  EnableDItem(dial, kKeyUp, on ? 1 : 0);
}

// Rows start at 0, so the lower bound of the data is also their number.
short RowCount() { return keyList ? (**keyList).dataBounds.bottom : 0; }

std::vector<short> SelectedRows() {
  std::vector<short> rows;
  for (short r = 0; r < RowCount(); ++r) {
    Cell c{r, 0};
    // With false, LGetSelect tests just this cell; with true it would search onward from it.
    if (LGetSelect(false, &c, keyList)) rows.push_back(r);
  }
  return rows;
}

std::string RowText(short row) {
  char text[256];
  // `len` goes in as the room available, 255 bytes, and comes back as the cell's length. Cells
  // carry no terminating zero, so the string is built by count.
  short len = sizeof text - 1;
  LGetCell(text, &len, Cell{row, 0}, keyList);
  return std::string(text, static_cast<size_t>(len));
}

// Writes the cell and its token together; changing one alone would break the match between row and
// token numbers.
void SetRow(short row, const std::string& text) {
  LSetCell(text.data(), static_cast<short>(text.size()), Cell{row, 0}, keyList);
  std::string tok = text;
  SetOrAddATok(toksRef, row, tok.data());
}

void DeselectAll() {
  for (short r : SelectedRows()) LSetSelect(false, Cell{r, 0}, keyList);
}

// Rows and their tokens go from the last selected to the first, so every
// index still names the row it did when the selection was read.
void DeleteSelected() {
  const std::vector<short> rows = SelectedRows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // With rows 1 and 3 selected, 3 goes first and row 1 stays where it was. The other way round,
    // index 3 would by then name the former row 4.
    LDelRow(1, *it, keyList);
    KillATok(toksRef, *it, -2);
  }
}

std::string SelectedText() {
  std::string text;
  // A blank after each name gives the form Paste splits again: rows "a" and "SHIFT-b" become "a
  // SHIFT-b ".
  for (short r : SelectedRows()) text += RowText(r) + " ";
  return text;
}

void MessageOf(const char* text) { MsgPrint("Builder Error", 11, text, 18, nullptr); }

// Puts the text on the clipboard as 'TEXT' with its terminating zero byte.
bool DoScrapText(const std::string& text) {
  // PutScrap adds to what the clipboard holds, so the old contents have to go first.
  if (ZeroScrap() != noErr) {
    MessageOf("Unable to clear clipboard");
    return false;
  }
  if (PutScrap(static_cast<int32_t>(text.size() + 1), 'TEXT', text.c_str()) != noErr) {
    MessageOf("Unable to put scrap in clipboard");
    return false;
  }
  return true;
}

std::string ClipboardText() {
  Handle h = NewHandle(0);
  if (!h) return "";
  int32_t offset = 0;
  // GetScrap resizes the empty handle to fit, and answers with a negative number when there is no
  // text.
  const int32_t n = GetScrap(h, 'TEXT', &offset);
  std::string text;
  if (n > 0) text.assign(*h, static_cast<size_t>(n));
  DisposeHandle(h);
  // Text copied by DoScrapText ends in a zero byte, which must not become part of a key name.
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

void Paste(DialogPtr dial) {
  const std::string text = ClipboardText();
  // Leaves before DeleteSelected, so an empty clipboard does not cost the user the selected rows.
  if (text.empty()) return;
  const std::vector<short> selected = SelectedRows();
  // Read before the deletion, and still right after it, because no row above the first selected
  // one goes away: with 2 and 4 selected, the words go in from row 2. With no selection they are
  // appended.
  short at = selected.empty() ? RowCount() : selected.front();
  DeleteSelected();
  // Words are split at blanks; other white space splits too, so no line end lands in a token.
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  // The last word may have no white space after it to close it.
  if (!word.empty()) words.push_back(word);
  const short first = at;
  for (std::string& w : words) {
    LAddRow(1, at, keyList);
    LSetCell(w.data(), static_cast<short>(w.size()), Cell{at, 0}, keyList);
    // The token is inserted at the same index as the row, and `at` moves on so the words keep
    // their order.
    AddATok(toksRef, at, 0, w.data());
    ++at;
  }
  DeselectAll();
  if (!words.empty()) LSetSelect(true, Cell{first, 0}, keyList);
  EnableSelectionButtons(dial, !words.empty());
  UpdateDialogList(dial, kKeyList);
}

short EventProc(WindowPtr wind, EventRecord* event) {
  DialogPtr dial = GetDialogFromWindow(wind);
  int16_t hit = 0;
  // Key presses go to the recording filter first; what it does not take, such as mouse clicks,
  // goes to the general one.
  if (!KeyboardKeyFilter(dial, event, &hit) && !SuperKeyFilter(wind, event, &hit)) hit = 0;
  if (hit > 0) {
    HandleClicks(dial, hit);
    // HandleClicks has no case for OK or Cancel, so the end of the dialog is decided here.
    if (hit == kKeyCancel || hit == kKeyOK) over = hit;
  }
  return 1;
}

// Releases the layout, the list and the dialog, also on a cancel.
void CloseKeyboardDialog(DialogPtr dial) {
  kchr = nullptr;
  if (keyList) {
    // The dialog's link goes before the list does, so the dialog is not left pointing at a
    // disposed list.
    RemoveListLink(keyList);
    LDispose(keyList);
  }
  keyList = nullptr;
  DeregisterWindow(dial);
  CloseNamedDialog(dial, "Keyboard Mask");
  toksRef = nullptr;
}

short RunKeyboard(DCODParams* params, const char*) {
  kchr = layoutHidden ? nullptr : GetIndResource('KCHR', 1);
  // The dialog still opens after this message, and KeyName then passes a null layout to
  // KeyTranslate.
  if (!kchr) MsgPrint("Builder Error", 11, "KCHR resource not found", 36, nullptr);
  KeyTransState = 0;

  PortSwitch port;
  DialogPtr dial = OpenNamedDialog("Keyboard Mask", 0);
  if (!dial) {
    params->returnValue = 0;
    return 1;
  }
  SetPort(dial);
  Str255 title;
  // The length byte of a Pascal string holds at most 255, so a longer title is cut.
  const size_t n = params->title ? std::min<size_t>(std::strlen(params->title), 255) : 0;
  title[0] = static_cast<unsigned char>(n);
  if (n) std::memcpy(title + 1, params->title, n);
  SetWTitle(dial, title);
  EnableSelectionButtons(dial, false);
  SetDialogDefaultItem(dial, kKeyOK);
  SetDialogDefaultItem(dial, 7);
  SetDItemValue(dial, kKeyEquivalents, equivs);

  Rect box{};
  GetDItemRect(dial, kKeyList, &box);
  keyList = CreateList(dial, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip), 16, nullptr, 0);
  InitListRecord(&listRec, keyList, nullptr);
  listRec.moveable = 0;
  listRec.search = 0;
  listRec.hilite = 0;
  LinkListInDialog(dial, kKeyList, keyList);
  physical = 0;
  SetDItemValue(dial, kKeyCodes, 0);

  toksRef = params->entry;
  SInt16 count = 0;
  TokenValue* toks = GetToksWithVersions(toksRef, &count, nullptr);
  // The rows have to exist before LSetCell can fill them.
  if (count > 0) LAddRow(count, 0, keyList);
  for (SInt16 i = 0; toks && i < count; ++i) {
    const char* t = toks[i].result.string ? toks[i].result.string : "";
    LSetCell(t, static_cast<short>(std::strlen(t)), Cell{i, 0}, keyList);
  }
  if (toks) FreeToks(toks, count);
  if (count > 0) {
    // Because the first row starts out selected, the first key pressed replaces the first token
    // instead of adding one.
    LSetSelect(true, Cell{0, 0}, keyList);
    EnableSelectionButtons(dial, true);
  }

  ShowWindow(dial);
  SelectWindow(dial);
  procs = WindowProcRec{};
  procs.verify = 42;
  procs.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
  procs.EventProc = EventProc;
  procs.CommandHook = KeyboardCommandHook;
  procs.EditProc = editProc;
  RegisterWindow(dial, &procs);
  // Still holds the last run's answer, which would end the loop at once.
  over = 0;
  PushCancelProc([](LogicalAddress d) { CloseKeyboardDialog(static_cast<DialogPtr>(d)); }, dial);
  while (!over) ModalLoop();
  // From here the dialog is closed directly, so the cancel proc must not close it a second time.
  PopCancelProc();

  // Drops placeholders that never received a key, after OK and Cancel alike. Going from last to
  // first keeps the remaining indexes right, and the rows can stay since the list is about to go.
  // It must run before CloseKeyboardDialog clears `toksRef`.
  for (short r = static_cast<short>(RowCount() - 1); r >= 0; --r)
    if (RowText(r) == "???") KillATok(toksRef, r, -2);

  CloseKeyboardDialog(dial);
  params->returnValue = over == kKeyOK ? 1 : 0;
  return 1;
}

}  // namespace

// Modifier prefixes come in a fixed order, so the same combination gets the same name: Command,
// Shift and the a key give "CMD-SHIFT-a".
std::string KeyName(const EventRecord* event) {
  const UInt16 mods = event->modifiers;
  std::string name;
  if (mods & cmdKey) name += "CMD-";
  if (mods & optionKey) name += "OPT-";
  if (mods & controlKey) name += "CTL-";
  if (mods & shiftKey) name += "SHIFT-";
  if (mods & alphaLock) name += "CAPS-";
  // The key code sits in the second byte of the message: 0x240D holds code 0x24, named "CODE-36"
  // when `physical` is set. The mask keeps bit 7 clear, which KeyTranslate would read as a key
  // going up.
  const UInt8 code = static_cast<UInt8>(((event->message & keyCodeMask) >> 8) & 0x7F);
  char text[16];
  if (physical) {
    std::snprintf(text, sizeof text, "CODE-%hd", static_cast<short>(code));
    return name + text;
  }
  // The key's own character, with no modifiers: Shift-A is named by its a.
  const UInt8 ch = static_cast<UInt8>(KeyTranslate(kchr ? *kchr : nullptr, code, &KeyTransState) & 0xFF);
  if (ch == kReturn)
    return name + "RETURN";
  if (ch == ' ')
    return name + "SPACE";
  if (ch > ' ' && ch < 127)
    return name + static_cast<char>(ch);
  // Whatever is not printable ASCII is named by number, so Escape becomes "ASCII-27".
  std::snprintf(text, sizeof text, "ASCII-%hd", static_cast<short>(ch));
  return name + text;
}

void PutKeyInScript(const char* text, DialogPtr dial, short where) {
  short row = where;
  if (where < 0) {
    Cell c{0, 0};
    // A negative `where` means the first selected row, which LGetSelect leaves in `c`; further
    // selected rows are untouched. With none selected, a row is appended and stays selected, so
    // the next key overwrites it unless New is used in between.
    if (LGetSelect(true, &c, keyList)) {
      row = c.v;
    } else {
      row = RowCount();
      LAddRow(1, row, keyList);
      LSetSelect(true, Cell{row, 0}, keyList);
      EnableSelectionButtons(dial, true);
    }
  } else {
    LSetSelect(true, Cell{row, 0}, keyList);
  }
  SetRow(row, text);
}

Boolean KeyboardKeyFilter(DialogPtr dial, EventRecord* event, int16_t* hit) {
  if (event->what != keyDown && event->what != autoKey) return false;
  const auto ch = static_cast<unsigned char>(event->message & charCodeMask);
  // With `equivs` off this test fails and Backspace is recorded as "ASCII-8".
  if (equivs && ch == kBackspace) {
    *hit = kKeyDelete;
    return true;
  }
  // Return and Enter answer no item here: they are keys to record.
  if (equivs && ch != kReturn && ch != kEnter) {
    int16_t h = 0;
    if (SuperKeyFilter(dial, event, &h) && h > 0) {
      *hit = h;
      return true;
    }
  }
  PutKeyInScript(KeyName(event).c_str(), dial, -1);
  *hit = 0;
  // True with `hit` at 0 tells EventProc that the key is used up and no item was hit.
  return true;
}

short KeyboardCommandHook(short key, WindowPtr window, SInt32, EventRecord* event) {
  if (key == 0 || !event) return 0;
  DialogPtr dial = GetDialogFromWindow(window);
  if (equivs) {
    switch (std::tolower(key & 0xFF)) {
      case '.':
        over = kKeyCancel;
        FakeClick(dial, kKeyCancel);
        return 1;
      case 'a':
        FakeClick(dial, kKeyNew);
        HandleClicks(dial, kKeyNew);
        return 1;
      case 'd':
        // With Delete disabled the key still counts as handled, so it is not recorded as a key
        // name.
        if (IsEnabledDItem(dial, kKeyDelete)) {
          FakeClick(dial, kKeyDelete);
          HandleClicks(dial, kKeyDelete);
        }
        return 1;
      case 'w':
        FakeClick(dial, kKeyOK);
        over = kKeyOK;
        return 1;
      // 0 leaves these keys to the caller, so they are not recorded while `equivs` is on.
      case 'c':
      case 'v':
      case 'x':
      case 'z':
        return 0;
      default:
        break;
    }
  }
  // With `equivs` off every Command combination ends here, so Command-period is recorded as
  // "CMD-." and does not cancel.
  PutKeyInScript(KeyName(event).c_str(), dial, -1);
  return 1;
}

void HandleClicks(DialogPtr dial, short hit) {
  switch (hit) {
    case kKeyList:
      EnableSelectionButtons(dial, !SelectedRows().empty());
      break;
    case kKeyNew:
      // Without a selection PutKeyInScript appends a row instead of overwriting one. The
      // placeholder stays selected, so the next key replaces it.
      DeselectAll();
      PutKeyInScript("???", dial, -1);
      break;
    case kKeyDelete:
      DeleteSelected();
      EnableSelectionButtons(dial, false);
      break;
    case kKeyEquivalents:
      equivs = equivs ? 0 : 1;
      SetDItemValue(dial, kKeyEquivalents, equivs);
      break;
    case kKeyAny:
      PutKeyInScript("Any", dial, -1);
      break;
    case kKeyUp:
      for (short r : SelectedRows()) {
        const std::string text = RowText(r);
        // The search ignores case and looks anywhere in the name, so "a" becomes "UP-a" and a
        // second click leaves it alone.
        if (!stristr(text.c_str(), "Up")) SetRow(r, "UP-" + text);
      }
      break;
    case kKeyCodes:
      physical = physical ? 0 : 1;
      SetDItemValue(dial, kKeyCodes, physical);
      break;
    default:
      break;
  }
}

void editProc(WindowPtr window, short message, intptr_t menu) {
  DialogPtr dial = GetDialogFromWindow(window);
  switch (message) {
    case edit_EnableItems: {
      auto edit = reinterpret_cast<MenuHandle>(menu);
      if (!edit) break;
      for (short item : {3, 4, 6}) EnableMenuItem(edit, item);
      // Paste is the one item that depends on the clipboard, so it is checked each time the menu
      // asks.
      if (!ClipboardText().empty())
        EnableMenuItem(edit, 5);
      else
        DisableMenuItem(edit, 5);
      break;
    }
    case edit_Copy:
      DoScrapText(SelectedText());
      break;
    case edit_Cut:
      // The text has to be gathered before the rows holding it are deleted.
      DoScrapText(SelectedText());
      DeleteSelected();
      EnableSelectionButtons(dial, false);
      break;
    case edit_Clear:
      DeleteSelected();
      EnableSelectionButtons(dial, false);
      break;
    case edit_Paste:
      Paste(dial);
      break;
    case edit_SelectAll:
      for (short r = 0; r < RowCount(); ++r) LSetSelect(true, Cell{r, 0}, keyList);
      EnableSelectionButtons(dial, RowCount() > 0);
      break;
    default:
      break;
  }
}

void doScrap(const char* text) { DoScrapText(text ? text : ""); }

SInt16 KeyboardMain(SInt32 msg, SInt16, void* data, SInt32) {
  return EditorFrameMain(msg, data, 'KEYs', false, RunKeyboard);
}

namespace keymask_test {
// RunKeyboard reads the flag only as it starts, so a change takes effect at the next run.
void HideLayout(bool hidden) { layoutHidden = hidden; }
}  // namespace keymask_test
