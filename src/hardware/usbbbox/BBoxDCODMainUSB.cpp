// The USB Button Box's setup dialog: the condition's keywords, the
// remembered settings file, serial data, the port text and the clock value.
#include "hardware/usbbbox/BBoxDCODMainUSB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>

#include "foundations/lists/StringUtils.h"
#include "hardware/bbox/BBoxDCOD.h"
#include "hardware/usbbbox/BBoxUSBBundle.h"
#include "hardware/usbbbox/BBoxUSBIDEV.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "hardware/usbbbox/Mutex.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "runtime/extensions/DCODParams.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "foundations/system/ExpRandom.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/lists/List.h"
#include "platform/textedit/TextEdit.h"
#include "runtime/experiment/BuilderManager.h"
#include "script/model/VersionMarkers.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/ListClicks.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"

namespace {

// Ties one word of the condition to what it asks for. The transition is 1 for pressed, 2 for
// released and 3 for both, so transitions can be combined with a bitwise or. The bits lie in the
// lowest byte of the mask; its two highest bytes belong to the ports, which are read separately.
struct Keyword {
  const char* word;
  SInt16 transition;
  UInt32 bits;
};

// The dialog's keywords: buttons, ANY, VOICE and lines 4, 5, 6 and 8.
std::vector<Keyword> MakeKeywords() {
  static std::vector<std::string> texts;  // the words the table points to
  std::vector<std::pair<std::string, std::pair<SInt16, UInt32>>> rows;
  const char* suffixes[] = {"", "_DOWN", "_UP", "_BOTH"};
  const SInt16 modes[] = {1, 1, 2, 3};
  // Button n has bit n - 1, so BUTTON3_UP gets transition 2 and bits 0x04.
  for (int n = 1; n <= 8; ++n)
    for (int s = 0; s < 4; ++s)
      rows.push_back({"BUTTON" + std::to_string(n) + suffixes[s], {modes[s], 1u << (n - 1)}});
  for (int s = 0; s < 4; ++s) rows.push_back({std::string("ANY") + suffixes[s], {modes[s], 0xFF}});
  // Shares 0x40 with BUTTON7, and a mask does not keep them apart: a condition read from VOICE is
  // written back as BUTTON7.
  rows.push_back({"VOICE", {1, 0x40}});
  rows.push_back({"VOICE_END", {2, 0x40}});
  rows.push_back({"VOICE_BOTH", {3, 0x40}});
  const char* lineSuffixes[] = {"", "_ON", "_OFF", "_BOTH"};
  for (int line : {4, 5, 6, 8})
    for (int s = 0; s < 4; ++s)
      rows.push_back({"LINE" + std::to_string(line) + lineSuffixes[s], {modes[s], 1u << (line - 1)}});
  texts.clear();
  // Room for every word before the first pointer is taken. A vector that grows moves its strings,
  // and short ones carry their characters inside themselves, so earlier rows would be left
  // pointing at freed memory.
  texts.reserve(rows.size());
  std::vector<Keyword> table;
  for (auto& [word, value] : rows) {
    texts.push_back(word);
    table.push_back({texts.back().c_str(), value.first, value.second});
  }
  return table;
}

// Built on the first call and kept, because building again would clear the words that this table
// points to.
const std::vector<Keyword>& Keywords() {
  static const std::vector<Keyword> table = MakeKeywords();
  return table;
}

// Oldest setting first. The index below it names the one shown and is -1 while there is none.
std::vector<USBSetting> s_Queue;
SInt32 s_CurrentRecord = -1;
std::vector<std::string> serialLines;
bool dialogOpen = false;
// Makes the next drawing fill the whole graph instead of adding one bar.
bool the_FirstTime = true;
DialogPtr openDialog = nullptr;
// The graph: bar heights, round robin from the current index.
constexpr int kMaxBars = 60;
constexpr short kGraphItem = 52;
SInt16 the_GraphQueue[kMaxBars] = {};
int the_CurrIndex = 0;
int the_sQLength = 0;
bool s_Checked = false;  // the graph drawn flat
SInt16 s_editboxval = 0;  // the noise floor, percent
ExpRandomRec* graphRandom = nullptr;

// A bar from the noise floor up to the inner height.
SInt16 BarHeight(int height) {
  if (s_Checked || height <= 0) return 0;
  // The shared random source is used while there is one; otherwise the graph makes its own once
  // and keeps it.
  ExpRandomRec* rec = globalRandom;
  if (!rec) {
    if (!graphRandom) graphRandom = ExpNewRandom(1);
    rec = graphRandom;
  }
  // For a height of 40 and a level of 25 percent the floor is 10, and the random part is asked for
  // with 40 - 10 + 1 = 31.
  const int floor = height * s_editboxval / 100;
  return static_cast<SInt16>(rec ? floor + ExpRandomInt(rec, height - floor + 1) : floor);
}

void DrawGraphStep() {
  Rect box{};
  GetDItemRect(openDialog, kGraphItem, &box);
  PortSwitch port(openDialog);
  FrameRect(&box);
  Rect inner = box;
  InsetRect(&inner, 1, 1);
  EraseRect(&inner);
  const int height = inner.bottom - inner.top;
  // A bar takes three pixels across, so an inner width of 90 gives 30 bars. The limit keeps the
  // count within the queue.
  const int bars = std::min((inner.right - inner.left) / 3, kMaxBars);
  if (the_FirstTime || the_sQLength != bars) {
    for (int i = 0; i < bars; ++i) the_GraphQueue[i] = BarHeight(height);
    the_sQLength = bars;
    the_CurrIndex = 0;
  } else if (bars > 0) {
    // The oldest bar is replaced and the index moved past it. The drawing below starts at the
    // index, so the oldest bar stands at the left and the new one at the right, and the graph
    // scrolls without moving anything in the queue.
    the_GraphQueue[the_CurrIndex] = BarHeight(height);
    the_CurrIndex = (the_CurrIndex + 1) % bars;
  }
  for (int i = 0; i < bars; ++i) {
    const SInt16 h = the_GraphQueue[(the_CurrIndex + i) % bars];
    const SInt16 x = static_cast<SInt16>(inner.left + 1 + 3 * i);
    if (h <= 0) continue;
    MoveTo(x, inner.bottom - 1);
    LineTo(x, static_cast<SInt16>(inner.bottom - h));
  }
}

std::string PreferencesFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path is taken from this variable; anything else falls back to the home
  // folder.
  if (config && config[0] == '/') return std::string(config) + "/Mentova";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/Mentova";
}

// One line of the file: "/mask/mode/text", the text cut to fit 255
// characters and its line ends written as blanks.
std::string LineOf(const USBSetting& s) {
  // The mask is written in hexadecimal and the mode in decimal: 0x1000003 with mode 1 and the text
  // ANY becomes /1000003/1/ANY. A slash inside the text survives, since the reader takes all that
  // follows the second field as text.
  char head[40];
  std::snprintf(head, sizeof head, "/%lx/%d/", static_cast<unsigned long>(s.mask), static_cast<int>(s.mode));
  std::string text = s.text.substr(0, 255);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return head + text + "\n";
}

// A write may take only part of the bytes or be interrupted by a signal, so it goes on from where
// it stopped until all are written.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SendSerialBytes(const std::vector<UInt8>& bytes) {
  // The count goes first and the bytes follow: 12 and 200 are sent as 2, 12, 200. The bytes must
  // fit the packet behind the count; the parser lets through six at most.
  char data[kBBoxUSBPacketSize] = {static_cast<char>(bytes.size())};
  for (size_t i = 0; i < bytes.size(); ++i) data[1 + i] = static_cast<char>(bytes[i]);
  SDeviceData io{};
  io.f_Data = data;
  // The dialog makes the lock; without one nothing else sends.
  const bool guarded = SemDoesExist("BBoxCommandsClash");
  if (guarded && SemTryToLock("BBoxCommandsClash", kSemTries) != 0) return false;
  const bool sent = SendUSBBBoxDirectCmd("SEROUT", &io) == 0;
  if (guarded) SemUnlock("BBoxCommandsClash");
  return sent;
}

// ---- The dialog ------------------------------------------------------------------------------

constexpr const char* kTemplateName = "USBBBox";
// The numbers must agree with the dialog's template. Several entries stand for runs of eight
// consecutive items: the lines of each port, the buttons' check boxes from 21 and their icons from
// 29. The code reaches the others of a run by adding to the first.
enum : short {
  kCancelItem = 1,
  kOKItem = 2,
  kPortAFirst = 3,   // line 8; 10 is line 1
  kPortBFirst = 12,  // line 8; 19 is line 1
  kButtonFirst = 21,
  kButtonIconFirst = 29,
  kDrawingItem = 30,  // its procedure draws the icons, frames and words
  kPressedLabel = 38,
  kReleasedLabel = 40,
  kPressedBox = 37,
  kReleasedBox = 39,
  kAllPortA = 41,
  kAllPortB = 42,
  kAllItems = 43,
  kWordsItem = 44,
  kClearItem = 45,
  kTryItem = 46,
  kSerialText = 48,
  kSendItem = 49,
  kSerialList = 50,
  kGraphBox = 53,
  kResetClock = 62,
  kClockText = 63,
  kReadClock = 64,
  kNoiseText = 66,
};

// Made anew when the dialog opens and destroyed when it closes, by Cancel, OK or an unwinding
// cancel alike. Code that can also run without the dialog asks first whether its lock exists.
const char* const kDialogLocks[] = {"NoiseLevelVariable", "BBoxCommandsClash", "AvoidEraseRectCrash",
                                    "AvoidSerialCrash"};

// The dialog's state, for one dialog at a time.
struct Setup {
  DialogPtr dial = nullptr;
  EntryRef* args = nullptr;
  // Port A in bits 31 to 24, port B in bits 23 to 16 and the buttons in bits 7 to 0.
  UInt32 mask = 0;
  // Bit 0 stands for pressed and bit 1 for released; 0 means that neither is ticked.
  SInt16 mode = 1;
  bool interfaceOpen = false;  // the dialog opened the box itself
  std::string words;
  VersionMarker* vm = nullptr;  // the attribute as last read, to see outside changes
  ListHandle serialList = nullptr;
  ListDialogItemStruct listRecord{};
  ControlHandle slider = nullptr;
};
// A hit of no item: the attribute was changed from outside the dialog.
constexpr short kScriptChangedHit = 212;
Setup setup;
usbbbox_dcod_test::ItemHook itemHook = nullptr;

// A length byte followed by the characters, with no closing zero. One byte holds the length, so
// longer text is cut at 255.
struct PString {
  Str255 s;
  explicit PString(const std::string& text) {
    s[0] = static_cast<unsigned char>(text.size() > 255 ? 255 : text.size());
    std::memcpy(s + 1, text.data(), s[0]);
  }
};

void SetCheck(short item, bool on) { SetDItemValue(setup.dial, item, on ? 1 : 0); }

std::string ItemText(short item) {
  Str255 text{};
  GetDItemText(setup.dial, item, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

constexpr short kVoiceIcon = 55, kVoiceBox = 56, kOpticIcon = 58, kOpticBox = 59, kArrows = 68;
constexpr short kNoiseSlider = 65, kNoiseLabel = 67;
constexpr short kPlainButtonIcon = 530, kFirstButtonIcon = 572;
constexpr short kOpticOnIcon = 135, kOpticOffIcon = 136, kVoiceOnIcon = 137, kVoiceOffIcon = 138;
constexpr short kWordsFontSize = 9;
bool Voice_Activated_Mic_State = true;
bool Optic_Activated_State = true;

// The icon an icon item shows now, 0 for any other item.
short IconOf(short item) {
  if (item >= kButtonIconFirst && item < kButtonIconFirst + 8) {
    const int k = item - kButtonIconFirst;
    // With bit 2 of the mask set, item 31 shows icon 574; without it, the plain icon 530.
    return (setup.mask >> k) & 1 ? static_cast<short>(kFirstButtonIcon + k) : kPlainButtonIcon;
  }
  if (item == kVoiceIcon) return Voice_Activated_Mic_State ? kVoiceOnIcon : kVoiceOffIcon;
  if (item == kOpticIcon) return Optic_Activated_State ? kOpticOnIcon : kOpticOffIcon;
  return 0;
}

constexpr short kIconItems[] = {29, 30, 31, 32, 33, 34, 35, 36, kVoiceIcon, kOpticIcon};

// An icon in its frame, moved down and right by one pixel while pressed.
void DrawIcon(DialogPtr dial, short item, bool pressed) {
  const short id = IconOf(item);
  if (!id || !IsShownDItem(dial, item)) return;
  Rect box{};
  GetDItemRect(dial, item, &box);
  PortSwitch port(dial);
  // The erased area reaches two pixels past the box, so an icon drawn one pixel off while pressed
  // leaves no trace when it is drawn in its place again.
  Rect frame = box;
  InsetRect(&frame, -2, -2);
  EraseRect(&frame);
  FrameRect(&frame);
  if (pressed) OffsetRect(&box, 1, 1);
  if (CIconHandle icon = GetCIcon(id)) {
    PlotCIcon(&box, icon);
    DisposeCIcon(icon);
  }
}

void DrawIcons() {
  if (!setup.dial) return;
  for (short item : kIconItems) DrawIcon(setup.dial, item, false);
}

// The item's number travels as the tracker's data, since the rectangle alone does not tell which
// icon to draw.
void TrackIcon(const Rect*, intptr_t data, short on) { DrawIcon(setup.dial, static_cast<short>(data), on != 0); }

// Follows a click on an icon or a label: true when the mouse was let go over it.
bool HoldDown(short item) {
  Rect box{};
  GetDItemRect(setup.dial, item, &box);
  // The box is in the dialog's coordinates, and so must the mouse be.
  PortSwitch port(setup.dial);
  // An icon hands over a procedure that draws it pressed or released. A label has no icon and is
  // tracked without any drawing.
  const bool inside = TrackActionBox(&box, IconOf(item) ? TrackIcon : nullptr, IconOf(item) ? item : 0) != 0;
  return inside;
}

// The condition's words, small, framed in item 44.
void DrawWords(DialogPtr dial) {
  if (!IsShownDItem(dial, kWordsItem)) return;
  Rect box{};
  GetDItemRect(dial, kWordsItem, &box);
  PortSwitch port(dial);
  EraseRect(&box);
  FrameRect(&box);
  Rect inner = box;
  InsetRect(&inner, 3, 2);
  TextSize(kWordsFontSize);
  TETextBox(setup.words.data(), static_cast<int32_t>(setup.words.size()), &inner, 0);
  TextSize(0);
}

// The groups framed: the items from `first` to `last` with a margin.
struct Group {
  short first, last;
};
constexpr Group kGroups[] = {{3, 20}, {21, 40}, {47, 50}, {54, 59}, {60, 67}};

void FrameGroups(DialogPtr dial) {
  PortSwitch port(dial);
  for (const Group& g : kGroups) {
    Rect all{};
    bool any = false;
    for (short item = g.first; item <= g.last; ++item) {
      if (!IsShownDItem(dial, item)) continue;
      Rect r{};
      GetDItemRect(dial, item, &r);
      // The first shown item starts the union, so the empty rectangle at the origin has no part in
      // it.
      if (!any) all = r;
      UnionRect(&all, &r, &all);
      any = true;
    }
    if (!any) continue;
    InsetRect(&all, -6, -4);
    FrameRect(&all);
  }
}

// Item 30's drawing: the group frames, every icon, the default outline and the words.
void DrawUSBDialogItems(DialogPtr dial, int16_t) {
  FrameGroups(dial);
  for (short item : kIconItems) DrawIcon(dial, item, false);
  OutlineDefault(dial);
  DrawWords(dial);
}

// The check boxes from the mask and mode.
void SetButtonValues(UInt32 in_mask, SInt16 in_mode) {
  for (int k = 0; k < 8; ++k) {
    SetCheck(static_cast<short>(kPortAFirst + k), (in_mask >> (31 - k)) & 1);
    SetCheck(static_cast<short>(kPortBFirst + k), (in_mask >> (23 - k)) & 1);
    SetCheck(static_cast<short>(kButtonFirst + k), (in_mask >> k) & 1);
  }
  SetCheck(kPressedBox, in_mode & 1);
  SetCheck(kReleasedBox, in_mode & 2);
  DrawIcons();  // from setup.mask, which every caller has set to in_mask
}

// The attribute's words read again, and its versions kept to watch it.
void ReadWords() {
  // The old versions are released before new ones are taken. When the attribute is gone there are
  // no words left and nothing to watch, and the filter then reports no outside change.
  ReleaseVersionMarkers(&setup.vm);
  setup.words.clear();
  if (!setup.args || !ValidRef(setup.args)) return;
  SInt16 count = 0;
  TokenValue* toks = GetToksWithVersions(setup.args, &count, &setup.vm);
  for (SInt16 i = 0; toks && i < count; ++i) {
    if (!toks[i].result.string) continue;
    if (!setup.words.empty()) setup.words += ' ';
    setup.words += toks[i].result.string;
  }
  if (toks) FreeToks(toks, count);
}

void ShowWords(const std::string& text) {
  setup.words = text;
  DrawWords(setup.dial);
}

// The attribute rewritten from the state, read back, its words shown.
void WriteCondition() {
  SetButtonValues(setup.mask, setup.mode);
  // In mode 0 neither Pressed nor Released is ticked, so no button can take part: 0x01000003 is
  // written as 0x01000000. The state keeps the buttons' bits, and they return when one of the two
  // is ticked again.
  SetOurArgs(setup.args, 'A', setup.mode, setup.mode == 0 ? setup.mask & 0xFFFF0000 : setup.mask);
  char port = 'A';
  SInt16 mode = 0;
  UInt32 mask = 0;
  GetOurArgs(setup.args, &port, &mode, &mask);
  // This also takes the versions after the writing. With the old ones kept, the filter would see
  // the dialog's own change as one from outside.
  ReadWords();
  ShowWords(setup.words);
}

// The attribute changed from outside: the dialog shows what it says and
// writes nothing back. False when the attribute is gone.
bool ReadOutsideChange() {
  char port = 'A';
  SInt16 mode = 0;
  UInt32 mask = 0;
  if (!GetOurArgs(setup.args, &port, &mode, &mask)) return false;
  setup.mask = mask;
  // A condition that names no button has mode 0; the dialog then offers pressed.
  setup.mode = mode ? mode : 1;
  SetButtonValues(setup.mask, setup.mode);
  ReadWords();
  ShowWords(setup.words);
  return true;
}

// Opens the box for the dialog's own commands: false after its alert.
bool BoxOpen() {
  if (USBBBoxBundleOpen()) return true;
  if (InitialiseUSBBBoxBundle() != 0) return false;
  // Set only when the dialog opened the box, so that a box already open before it stays open after
  // it.
  setup.interfaceOpen = true;
  return true;
}

// False means either that the lock was not got, and then the work was not run at all, or that the
// work itself failed.
bool Guarded(const char* lock, const std::function<bool()>& work) {
  if (SemTryToLock(lock, kSemTries) != 0) return false;
  const bool done = work();
  SemUnlock(lock);
  return done;
}

void TryAndRemember() {
  if (!BoxOpen()) return;
  // The lines are sent inverted: a ticked line goes out as 0, so port A's bits 0x01 are sent as
  // 0xFE. Port B's byte is made from bits 23 to 16 in the same way.
  char a[kBBoxUSBPacketSize] = {static_cast<char>(~(setup.mask >> 24) & 0xFF)};
  char b[kBBoxUSBPacketSize] = {static_cast<char>(~(setup.mask >> 16) & 0xFF)};
  SDeviceData io{};
  io.f_Data = a;
  SendUSBBBoxDirectCmd("P0SET", &io);
  io = SDeviceData{};
  io.f_Data = b;
  if (SendUSBBBoxDirectCmd("P2SET", &io) != 0) {
    usbbbox_test::ShowStopAlert(kUSBBBoxErrorHeader, "Can not find the USB Button Box");
    return;
  }
  // The words are remembered as they are shown at this moment, so after Clear the setting is kept
  // with an empty text.
  RememberUSBSetting(setup.words.c_str(), setup.mask, setup.mode);
}

constexpr short kSerialRowHeight = 12;

// Item 50's list of the lines sent, made once the dialog is open.
void MakeSerialList() {
  Rect box{};
  GetDItemRect(setup.dial, kSerialList, &box);
  // One column and no rows to begin with; ShowSerialLines adds them. The column is narrowed to
  // leave room for the scroll bar.
  setup.serialList = CreateList(setup.dial, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip),
                                kSerialRowHeight, nullptr, 0);
  if (!setup.serialList) return;
  InitListRecord(&setup.listRecord, setup.serialList, nullptr);
  setup.listRecord.moveable = 0;
  setup.listRecord.search = 0;
  LinkListInDialog(setup.dial, kSerialList, setup.serialList);
}

void DisposeSerialList() {
  if (!setup.serialList) return;
  // The link goes first, while the list it names still exists. Clearing the handle afterwards
  // makes a second call do nothing.
  RemoveListLink(setup.serialList);
  LDispose(setup.serialList);
  setup.serialList = nullptr;
}

// Rows for the lines the list does not show yet; the newest scrolled into view.
void ShowSerialLines() {
  ListHandle list = setup.serialList;
  if (!list) return;
  const auto& lines = USBSerialLines();
  ListBounds bounds{};
  GetListDataBounds(list, &bounds);
  // The rows in the list tell how many lines are shown already: with 3 rows and 5 lines, two rows
  // are added at row 3. Row numbers are short integers, which is why the rows stop at 32000.
  const short have = bounds.bottom;
  if (static_cast<size_t>(have) >= lines.size()) return;
  const short want = static_cast<short>(std::min<size_t>(lines.size(), 32000));
  LAddRow(static_cast<int16_t>(want - have), have, list);
  for (short row = have; row < want; ++row) {
    const std::string& line = lines[static_cast<size_t>(row)];
    LSetCell(line.data(), static_cast<int16_t>(line.size()), Cell{row, 0}, list);
  }
  LScroll(0, want, list);
}

void ResetClock() {
  if (!BoxOpen()) return;
  SDeviceData io{};
  // A lock that was not got and a command that failed both lead to this alert.
  if (!Guarded("BBoxCommandsClash", [&] { return SendUSBBBoxDirectCmd("RESRTC", &io) == 0; }))
    usbbbox_test::ShowStopAlert(kUSBBBoxErrorHeader, "Can not find the USB Button Box");
}

void ReadClock() {
  if (!BoxOpen()) return;
  SDeviceData io{};
  if (ReadUSBBBoxForCmd("GETRTC", &io) != 0) {
    usbbbox_test::ShowStopAlert(kUSBBBoxErrorHeader, "Can not find the USB Button Box");
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(GetTimerValue(&io)));
  SetDItemText(setup.dial, kClockText, PString(text).s);
}

void ReadNoiseLevel();

// An item enabled or not: a control is also drawn inactive.
void EnableItem(short item, bool on) {
  if (GetDItemCtl(setup.dial, item)) {
    EnableDItem(setup.dial, item, on ? 1 : 0);
    return;
  }
  short type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(setup.dial, item, &type, &h, &box);
  // An item without a control has its enabled state in a bit of its type, so the type is read,
  // changed and written back with the handle and box it had.
  type = static_cast<short>(on ? type & ~itemDisable : type | itemDisable);
  SetDialogItem(setup.dial, item, type, h, &box);
}

// The voice key on or off: the noise items follow it.
void SetVoiceKey(bool on) {
  Voice_Activated_Mic_State = on;
  SetCheck(kVoiceBox, on);
  DrawIcon(setup.dial, kVoiceIcon, false);
  // The noise level only matters while the voice key listens for sound, so its slider, number and
  // label are switched together.
  for (short item : {kNoiseSlider, static_cast<short>(kNoiseText), kNoiseLabel}) EnableItem(item, on);
}

void SetOptic(bool on) {
  Optic_Activated_State = on;
  SetCheck(kOpticBox, on);
  DrawIcon(setup.dial, kOpticIcon, false);
}

// The noise floor set from either item; each shows the other's value.
// The number being typed is rewritten only when it was out of range.
void SetNoiseLevel(long asked, bool typed = false) {
  const long value = asked < 0 ? 0 : asked > 100 ? 100 : asked;
  // When the lock cannot be had, the level, the slider and the number all stay as they were.
  if (SemTryToLock("NoiseLevelVariable", kSemTries) != 0) return;
  s_editboxval = static_cast<SInt16>(value);
  SemUnlock("NoiseLevelVariable");
  if (setup.slider && GetControlValue(setup.slider) != value) SetControlValue(setup.slider, static_cast<int16_t>(value));
  // A number in range is left alone while it is being typed: 55 stays as it stands, but 150
  // becomes 100 in the level, the slider and the text.
  if (typed && value == asked) return;
  char text[8];
  std::snprintf(text, sizeof text, "%ld", value);
  if (ItemText(kNoiseText) != text) SetDItemText(setup.dial, kNoiseText, PString(text).s);
}

constexpr short kSliderPage = 10;

// The slider's action while the mouse is held: arrows step by one, the
// track by a page; a dragged thumb has set the value itself.
void SliderAction(ControlHandle control, int16_t part) {
  // The steps may leave the range, as when a page up from 3 gives -7; SetNoiseLevel brings that
  // back to 0.
  int value = GetControlValue(control);
  if (part == inUpButton) value -= 1;
  if (part == inDownButton) value += 1;
  if (part == inPageUp) value -= kSliderPage;
  if (part == inPageDown) value += kSliderPage;
  SetNoiseLevel(value);
}

// Item 65 becomes a horizontal slider from 0 to 100.
void MakeSlider() {
  Rect box{};
  GetDItemRect(setup.dial, kNoiseSlider, &box);
  const unsigned char none[1] = {0};
  // Starts at the level left by an earlier dialog, since s_editboxval outlives the dialog's own
  // state.
  setup.slider = NewControl(setup.dial, &box, none, true, s_editboxval, 0, 100, scrollBarProc, 0);
  if (!setup.slider) return;
  SetControlAction(setup.slider, SliderAction);
  // The dialog owns the control from now on and disposes of it with itself.
  SetDialogItem(setup.dial, kNoiseSlider, static_cast<short>(ctrlItem + resCtrl), reinterpret_cast<Handle>(setup.slider),
                &box);
  char text[8];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(s_editboxval));
  SetDItemText(setup.dial, kNoiseText, PString(text).s);
}

// The remembered setting `index` shown: its mask and mode applied, its text in item 44.
void ShowSetting(SInt32 index) {
  // The index must lie within the queue; the arrows see to that. The attribute is not written
  // here: the setting reaches it with the next click that changes the condition, which then starts
  // from this mask and mode.
  s_CurrentRecord = index;
  const USBSetting& shown = s_Queue[static_cast<size_t>(index)];
  setup.mask = shown.mask;
  setup.mode = shown.mode;
  SetButtonValues(setup.mask, setup.mode);
  ShowWords(shown.text);
}

}  // namespace

// Up goes toward the newest setting and down toward the oldest, and both stop at the ends: with
// three settings, up at index 2 does nothing.
void spincontrolFunction(ControlHandle, short in_partCode) {
  if (!setup.dial || s_Queue.empty()) return;
  const SInt32 last = static_cast<SInt32>(s_Queue.size()) - 1;
  if (in_partCode == inUpButton && s_CurrentRecord < last) ShowSetting(s_CurrentRecord + 1);
  if (in_partCode == inDownButton && s_CurrentRecord > 0) ShowSetting(s_CurrentRecord - 1);
}

namespace {

// The arrows' half under the mouse: up or down.
short ArrowPart() {
  Rect box{};
  GetDItemRect(setup.dial, kArrows, &box);
  Point where{};
  // GetMouse answers in the coordinates of the current port, and the item's box is in the
  // dialog's.
  PortSwitch port(setup.dial);
  GetMouse(&where);
  return where.v < (box.top + box.bottom) / 2 ? inUpButton : inDownButton;
}

// One item handled: true when the condition changed.
bool HandleItem(short item) {
  if (item >= kPortAFirst && item < kPortAFirst + 8) {
    // The reverse of the layout in SetButtonValues: item 3 flips bit 31 and item 10 flips bit 24.
    setup.mask ^= 1u << (31 - (item - kPortAFirst));
  } else if (item >= kPortBFirst && item < kPortBFirst + 8) {
    setup.mask ^= 1u << (23 - (item - kPortBFirst));
  } else if (item >= kButtonFirst && item < kButtonFirst + 16) {
    // An icon counts only when the mouse is let go over it, while a check box has been tracked by
    // the time its hit arrives.
    if (item >= kButtonIconFirst && !HoldDown(item)) return false;
    // A button's check box and icon share one bit: items 21 and 29 lie 0 and 8 past the first, and
    // both leave 0 after the division, so either one flips bit 0.
    setup.mask ^= 1u << ((item - kButtonFirst) % 8);
  } else {
    switch (item) {
      case kPressedLabel:
      case kReleasedLabel:
        if (!HoldDown(item)) return false;
        // Each label flips its own bit and leaves the other, so both can be on (mode 3) or both
        // off (mode 0).
        setup.mode = static_cast<SInt16>(setup.mode ^ (item == kPressedLabel ? 1 : 2));
        break;
      case kPressedBox:
        setup.mode = static_cast<SInt16>(setup.mode ^ 1);
        break;
      case kReleasedBox:
        setup.mode = static_cast<SInt16>(setup.mode ^ 2);
        break;
      case kAllPortA:
        // If even one line of the port is ticked, the click clears them all; only an empty port is
        // filled.
        setup.mask = setup.mask & 0xFF000000 ? setup.mask & 0x00FFFFFF : setup.mask | 0xFF000000;
        break;
      case kAllPortB:
        setup.mask = setup.mask & 0x00FF0000 ? setup.mask & 0xFF00FFFF : setup.mask | 0x00FF0000;
        break;
      case kAllItems:
        // Bits 15 to 8 are set along with the rest, but neither the check boxes nor the written
        // words use them.
        setup.mask = setup.mask ? 0 : 0xFFFFFFFF;
        break;
      case kClearItem:
        // Clears the words on show and not the attribute. The next change of the condition writes
        // the attribute and shows its words again.
        ShowWords("");
        return false;
      case kTryItem:
        TryAndRemember();
        return false;
      case kSendItem:
        // The box is opened here first, so that the dialog knows it has to close it. An empty
        // result means that nothing was sent and there is no new line to show.
        if (BoxOpen() && !SendUSBSerialText(ItemText(kSerialText).c_str()).empty()) ShowSerialLines();
        return false;
      case kResetClock:
        ResetClock();
        return false;
      case kGraphBox:
        s_Checked = !s_Checked;
        // The ticked box stands for a moving graph, so it shows the reverse of s_Checked.
        SetCheck(kGraphBox, !s_Checked);
        return false;
      case kNoiseText:
        ReadNoiseLevel();
        return false;
      case kNoiseSlider:
        if (setup.slider) SetNoiseLevel(GetControlValue(setup.slider));
        return false;
      case kSerialList: {
        Point where{};
        {
          PortSwitch port(setup.dial);
          GetMouse(&where);
        }
        DoListClick(setup.dial, kSerialList, where, 0, nullptr);
        return false;
      }
      case kVoiceIcon:
        if (!HoldDown(item)) return false;
        [[fallthrough]];
      case kVoiceBox:
        SetVoiceKey(!Voice_Activated_Mic_State);
        return false;
      case kOpticIcon:
        if (!HoldDown(item)) return false;
        [[fallthrough]];
      case kOpticBox:
        SetOptic(!Optic_Activated_State);
        return false;
      case kArrows:
        spincontrolFunction(nullptr, ArrowPart());
        return false;
      case kReadClock:
        ReadClock();
        return false;
      default:
        return false;
    }
  }
  // Only ports, buttons and the two transitions get here, and RunDialog then writes the attribute.
  return true;
}

// On every pass the dialog waits: the graph's turn, and a look whether
// the attribute was changed from outside.
Boolean GraphFilter(WindowPtr, EventRecord* event, int16_t* item) {
  // Real events are left to the dialog. Idle passes draw one step of the graph and then compare
  // the attribute's versions; a difference is reported as a hit of its own, so that RunDialog
  // deals with it like a click.
  if (event->what != nullEvent) return false;
  ProcesstheUSBDialog();
  if (!setup.vm || SameVersions(setup.vm)) return false;
  *item = kScriptChangedHit;
  return true;
}

void ReadNoiseLevel() {
  // Text that does not begin with a number counts as 0. It is passed on as typed, so it stays in
  // the item.
  const std::string text = ItemText(kNoiseText);
  SetNoiseLevel(std::strtol(text.c_str(), nullptr, 10), true);
}

// A cancel unwinding through the dialog closes it as Cancel would: its
// list unlinked first, so the registry keeps no link to a dialog that is
// gone, the box it opened closed and its locks gone.
void DisposeOnCancel(LogicalAddress dial) {
  DisposeSerialList();
  ReleaseVersionMarkers(&setup.vm);
  dialogOpen = false;
  openDialog = nullptr;
  CloseNamedDialog(static_cast<DialogPtr>(dial), nullptr);
  if (setup.interfaceOpen) CloseUSBBBoxInterface();
  for (const char* lock : kDialogLocks) SemDestroy(lock);
  // Comes last, since the steps before it still need the list, the versions and the note of who
  // opened the box.
  setup = Setup{};
}

// Runs the dialog from opening to closing and answers through params->returnValue: 1 for OK,
// otherwise 0. The attribute is rewritten at each change and not only at OK, so Cancel does not
// undo it here; the return value is what tells the caller how the dialog ended. OK also saves the
// remembered settings.
void RunDialog(DCODParams* params) {
  setup = Setup{};
  setup.args = params->entry;
  char port = 'A';
  GetOurArgs(setup.args, &port, &setup.mode, &setup.mask);
  if (setup.mode == 0) setup.mode = 1;
  setup.mask &= 0xFF;  // the ports start clear
  // The file is read only while no setting is shown, so settings remembered since then are not
  // replaced by older ones from the file.
  if (s_CurrentRecord < 0) GetLatestListValues();
  // Cancel puts the arrows back to this place. Settings remembered in the meantime stay in memory,
  // but only OK writes them to the file.
  const SInt32 shownAtOpening = s_CurrentRecord;

  DialogPtr dial = OpenNamedDialog(kTemplateName, 0);
  // Stands when the dialog cannot be opened, so that the caller is told 0.
  short item = kCancelItem;
  if (dial) {
    setup.dial = dial;
    CenterDial(dial, -1, -1);
    // From here on a cancel that unwinds must find the dialog's cleanup. It is popped before the
    // normal way out, or the closing could be done twice.
    PushCancelProc(DisposeOnCancel, dial);
    SetDialogDefaultItem(dial, kOKItem);
    for (const char* lock : kDialogLocks) SemRecreate(lock);
    dialogOpen = true;
    openDialog = dial;
    s_Checked = false;
    SetDItemProc(dial, kDrawingItem, DrawUSBDialogItems);
    MakeSerialList();
    MakeSlider();
    // The items must exist by now, and the values are set before the window is shown.
    SetButtonValues(setup.mask, setup.mode);
    SetCheck(kGraphBox, true);
    SetVoiceKey(Voice_Activated_Mic_State);
    SetOptic(Optic_Activated_State);
    ShowSerialLines();
    ReadWords();
    ShowWindow(dial);
    if (itemHook) itemHook(dial, 0);
    for (;;) {
      item = 0;
      ZYMModalDialog(GraphFilter, &item);
      if (item == 0) continue;  // an event of the window that hit nothing
      if (item == kCancelItem || item == kOKItem) break;
      if (item == kScriptChangedHit) {
        // The script decides; nothing goes back in this pass.
        if (!ReadOutsideChange()) item = kCancelItem;
      } else if (HandleItem(item)) {
        // The words and versions are taken again in here, so the next idle pass finds nothing
        // changed.
        WriteCondition();
      }
      if (itemHook) itemHook(dial, item);
      if (item == kCancelItem) break;
    }
    if (item == kOKItem)
      SaveToPrefFile();
    else
      s_CurrentRecord = shownAtOpening;
    // Cleared before the window goes, so that the graph's turn no longer draws into it.
    dialogOpen = false;
    openDialog = nullptr;
    PopCancelProc();
    DisposeSerialList();
    CloseNamedDialog(dial, kTemplateName);
    if (setup.interfaceOpen) CloseUSBBBoxInterface();
    for (const char* lock : kDialogLocks) SemDestroy(lock);
  }
  params->returnValue = item == kOKItem ? 1 : 0;
  ReleaseVersionMarkers(&setup.vm);
  setup = Setup{};
}

}  // namespace

// ---- Messages and the event loop's turn -------------------------------------------------------

SInt16 BBoxDCODMainUSB(SInt32 mssg, SInt16, void* params) {
  switch (mssg) {
    case kQORXInit:
      InitAllTables(params);
      return 1;
    case kQORXDeinit:
      return 1;
    case kQORXDialogCode:
      RunDialog(static_cast<DCODParams*>(params));
      return 1;
    default:
      return 0;
  }
}

// Draws one step for each call while the dialog is open. Without a dialog it only makes the next
// one start with a full graph.
void ProcesstheUSBDialog() {
  if (!dialogOpen || !openDialog) {
    the_FirstTime = true;
    return;
  }
  DrawGraphStep();
  the_FirstTime = false;
}

bool USBDialogGraphFresh() { return the_FirstTime; }

// ---- Replies ----------------------------------------------------------------------------------

int GetPortValue(char* in_Data) {
  SDeviceData io{};
  // Without a whole P reply the result is 0 and the caller's buffer is left as it was.
  if (USBBBoxComm("GETPX", &io) != 0 || g_CurrentCommand.f_Command != 'P' || g_CurrentCommand.f_Length < 4 ||
      !g_CurrentCommand.f_Data)
    return 0;
  const auto* d = reinterpret_cast<const UInt8*>(g_CurrentCommand.f_Data);
  // The lines arrive inverted, the high byte first: 0xFE and 0xFF give 0x0100, and the text
  // becomes 0000000100000000. The buffer needs room for these 16 characters and a closing zero.
  const UInt16 lines = static_cast<UInt16>((~d[2] & 0xFF) << 8 | (~d[3] & 0xFF));
  for (int i = 0; i < 16; ++i) in_Data[i] = (lines >> (15 - i)) & 1 ? '1' : '0';
  in_Data[16] = 0;
  return 1;
}

SInt32 GetTimerValue(const SDeviceData* in_BBoxData) {
  SInt32 value = 0;
  // A reply that is not a valid T reply also gives 0, so 0 alone does not prove that the clock was
  // just reset.
  return USBBBoxReplyValue('T', in_BBoxData, &value) ? value : 0;
}

// ---- The condition ----------------------------------------------------------------------------

SInt16 GetOurArgs(EntryRef* args, char* port, SInt16* mode, UInt32* mask) {
  *mask = 0;
  *mode = 0;
  *port = 'A';
  if (!args || !ValidRef(args)) return 0;
  SInt16 count = 0;
  TokenValue* toks = GetToksWithVersions(args, &count, nullptr);
  for (SInt16 i = 0; toks && i < count; ++i) {
    // References and tokens without text say nothing about buttons or ports and are passed over.
    if (toks[i].flags == reference_tok_info || !toks[i].result.string) continue;
    const char* tok = toks[i].result.string;
    char upper[256];
    // The port names are searched for in an upper-case copy, so the token itself stays as written
    // for the keywords' comparison.
    nstrcpy(upper, tok, sizeof upper);
    strupr(upper);
    for (const char* port : {"PORTA", "PORTB"}) {
      const char* at = std::strstr(upper, port);
      if (!at) continue;
      // A port word as SetOurArgs writes it, PORTA[00000001], has 15 characters and just fits with
      // its closing zero.
      char part[16];
      nstrcpy(part, at, sizeof part);
      char* open = std::strchr(part, '[');
      if (!open) continue;
      if (char* close = std::strchr(open + 1, ']')) *close = 0;
      // Cut to eight bits, so that a larger number for port B cannot spill into port A's byte.
      const UInt32 bits = static_cast<UInt8>(GetDecValue(open + 1));
      *mask |= port[4] == 'A' ? bits << 24 : bits << 16;
    }
    // One mask and one mode serve the whole condition, so transitions are pooled: BUTTON1 with
    // BUTTON2_UP reads as mask 0x03 and mode 3, which is both buttons with both transitions. NONE
    // matches no keyword and adds nothing.
    for (const Keyword& k : Keywords()) {
      if (stricmp_2(tok, k.word) != 0) continue;
      *mask |= k.bits;
      *mode = static_cast<SInt16>(*mode | k.transition);
    }
  }
  if (toks) FreeToks(toks, count);
  // Given even when no word was known; 0 is kept for an attribute that is missing or no longer
  // valid.
  return 1;
}

// Appends to the text already in the buffer, which must be closed by a zero and have ten
// characters to spare. The highest line comes first: 5 is added as [00000101].
void GetOurPorts(UInt32 in_mask, char* in_StringBuf) {
  char bits[11] = "[";
  for (int b = 7; b >= 0; --b) bits[8 - b] = (in_mask >> b) & 1 ? '1' : '0';
  bits[9] = ']';
  bits[10] = 0;
  std::strcat(in_StringBuf, bits);
}

// Writes the words in a fixed order, buttons, then port A, then port B, over the old tokens from
// index 0 on. Mask 0x01000081 with mode 2 becomes BUTTON1_UP, BUTTON8_UP and PORTA[00000001].
// Words the user wrote in another form are not kept.
void SetOurArgs(EntryRef* args, char, SInt16 mode, UInt32 mask) {
  SInt16 written = 0;
  auto write = [&](const char* word) { MySetTok(args, written++, const_cast<char*>(word)); };
  // A mode other than 1, 2 or 3 has no suffix, and then no button word is written at all.
  const char* suffix = mode == 1 ? "" : mode == 2 ? "_UP" : mode == 3 ? "_BOTH" : nullptr;
  if ((mask & 0xFF) != 0xFF) {
    for (int n = 1; n <= 7 && suffix; ++n) {
      if (!(mask & (1u << (n - 1)))) continue;
      const std::string word = "BUTTON" + std::to_string(n) + suffix;
      write(word.c_str());
    }
    if (suffix && (mask & 0x80)) write((std::string("BUTTON8") + suffix).c_str());
  } else if (suffix) {
    write((std::string("ANY") + suffix).c_str());
  }
  // The button part is never left empty: a condition with ports alone begins with NONE.
  if (written == 0) write("NONE");
  for (const auto& [port, shift] : {std::pair{"PORTA", 24}, std::pair{"PORTB", 16}}) {
    const UInt32 bits = (mask >> shift) & 0xFF;
    if (!bits) continue;
    char word[20];
    std::snprintf(word, sizeof word, "%s", port);
    GetOurPorts(bits, word);
    write(word);
  }
  // The new condition may be shorter than the old one, whose remaining tokens would otherwise
  // still be read as part of it.
  KillAllToksAfter(args, written, 1);
}

// ---- Remembered settings ----------------------------------------------------------------------

const std::vector<USBSetting>& USBSettings() { return s_Queue; }
SInt32 USBSettingShown() { return s_CurrentRecord; }

// When the queue is full the oldest setting makes room. The new one goes to the end and becomes
// the one shown, so the down arrow leads from it to earlier ones.
void RememberUSBSetting(const char* text, UInt32 mask, SInt16 mode) {
  if (static_cast<int>(s_Queue.size()) >= kUSBSettingsKept) s_Queue.erase(s_Queue.begin());
  s_Queue.push_back({std::string(text ? text : "").substr(0, 255), mask, mode});
  s_CurrentRecord = static_cast<SInt32>(s_Queue.size()) - 1;
}

std::string USBSettingsPath() { return PreferencesFolder() + "/LatestList"; }

bool SaveToPrefFile() {
  // The folder is often there already, so the result of making it is not looked at; if it is
  // missing after all, the opening below fails.
  const std::string folder = PreferencesFolder();
  ::mkdir(folder.c_str(), 0700);
  const std::string path = USBSettingsPath();
  // The list is written beside the old file and renamed over it at the end, so a failure on the
  // way leaves the earlier list whole.
  const std::string temp = path + ".new";
  // A fresh file of our own: never one that a link points to.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string bytes;
  for (const USBSetting& s : s_Queue) bytes += LineOf(s);
  // The bytes must be on the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

void GetLatestListValues() {
  // Cleared before the file is opened, so a missing file leaves no settings and the index at -1.
  s_Queue.clear();
  s_CurrentRecord = -1;
  const int fd = ::open(USBSettingsPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  std::string bytes;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A file far larger than this list can be is not read to its end; what has been read so far is
    // still used.
    if (n <= 0 || bytes.size() > 64 * 1024) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  size_t at = 0;
  while (at < bytes.size() && static_cast<int>(s_Queue.size()) < kUSBSettingsKept) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    if (line[0] == '/') line.erase(0, 1);
    // The mask and the mode are the first two fields; the text is the rest.
    const size_t first = line.find('/');
    // For 1000003/1/a/b the mask text is 1000003, the mode text 1 and the text a/b. A line that
    // lacks a field is still taken, with 0 for a missing mode and an empty text.
    const std::string maskText = line.substr(0, first);
    std::string modeText, text;
    if (first != std::string::npos) {
      const size_t second = line.find('/', first + 1);
      modeText = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      if (second != std::string::npos) text = line.substr(second + 1);
    }
    const long mode = std::strtol(modeText.c_str(), nullptr, 10);
    // The mode is held to the range of a 16-bit number before the cast, so a huge value does not
    // wrap round to another mode.
    USBSetting s{text.substr(0, 255), static_cast<UInt32>(std::strtoul(maskText.c_str(), nullptr, 16)),
                 static_cast<SInt16>(mode < -32768 ? -32768 : mode > 32767 ? 32767 : mode)};
    s_Queue.push_back(s);
  }
  if (!s_Queue.empty()) s_CurrentRecord = static_cast<SInt32>(s_Queue.size()) - 1;
}

// ---- Serial data ------------------------------------------------------------------------------

bool ParseUSBSerialText(const char* text, std::vector<UInt8>* bytes) {
  bytes->clear();
  std::vector<UInt8> parsed;
  const char* c = text ? text : "";
  // At most six numbers are taken and whatever follows them is ignored. The result goes to the
  // caller only when all of them are good; otherwise it stays empty.
  while (*c && parsed.size() < 6) {
    while (*c == ':' || *c == ' ' || *c == '\t') ++c;
    if (!*c) break;
    long value = 0;
    int digits = 0;
    while (*c && *c != ':' && *c != ' ' && *c != '\t') {
      // Four digits at most keep the value at 9999 or below, so it cannot overflow. Leading zeros
      // count: 0012 is 12, but 00012 is refused.
      if (!std::isdigit(static_cast<unsigned char>(*c)) || digits >= 4) return false;
      value = value * 10 + (*c - '0');
      ++digits;
      ++c;
    }
    // Zero is refused as well as anything that does not fit a byte: 255 passes and 256 does not.
    if (value < 1 || value > 255) return false;
    parsed.push_back(static_cast<UInt8>(value));
  }
  if (parsed.empty()) return false;
  *bytes = parsed;
  return true;
}

// Returns the line that describes what was sent, as SerOut[ 12:200 ] for the text 12:200, or an
// empty string when the text was bad, the box did not open or the sending failed.
std::string SendUSBSerialText(const char* text) {
  std::vector<UInt8> bytes;
  if (!ParseUSBSerialText(text, &bytes)) {
    usbbbox_test::ShowStopAlert("Data Input Error", "Entered data is not valid");
    return "";
  }
  if (!USBBBoxBundleOpen() && InitialiseUSBBBoxBundle() != 0) return "";
  if (!SendSerialBytes(bytes)) {
    usbbbox_test::ShowStopAlert(kUSBBBoxErrorHeader, "Can not find the USB Button Box");
    return "";
  }
  std::string line = "SerOut[ ";
  for (size_t i = 0; i < bytes.size(); ++i) line += (i ? ":" : "") + std::to_string(bytes[i]);
  line += " ]";
  // The lock exists only while the dialog does. If it exists but cannot be had, the line is left
  // out of the list but still returned, since the bytes have gone out.
  const bool guarded = SemDoesExist("AvoidSerialCrash");
  if (!guarded || SemTryToLock("AvoidSerialCrash", kSemTries) == 0) {
    serialLines.push_back(line);
    if (guarded) SemUnlock("AvoidSerialCrash");
  }
  return line;
}

// Grows for as long as the program runs, so a dialog opened later shows the lines of earlier ones
// too.
const std::vector<std::string>& USBSerialLines() { return serialLines; }

void usbbbox_dcod_test::SetItemHook(ItemHook hook) { itemHook = hook; }

SInt16 usbbbox_dcod_test::NoiseLevel() { return s_editboxval; }
short usbbbox_dcod_test::IconOf(short item) { return ::IconOf(item); }
std::string usbbbox_dcod_test::ShownWords() { return setup.words; }

// Resets what outlives a dialog; the state of an open dialog is not touched.
void usbbbox_test::ResetDialogState() {
  s_Queue.clear();
  s_CurrentRecord = -1;
  serialLines.clear();
  s_editboxval = 0;
  Voice_Activated_Mic_State = true;
  Optic_Activated_State = true;
}
