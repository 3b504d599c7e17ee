// The colour picker dialog, built from an item list in memory: the prompt,
// three number fields and OK and Cancel.
#include "platform/dialogs/ColorPicker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/windows/Window.h"

namespace {

// Scripted results, consumed first in, first out by GetColor. An entry without a colour stands for
// Cancel.
std::deque<std::optional<RGBColor>>& Answers() {
  static std::deque<std::optional<RGBColor>> answers;
  return answers;
}
// These three record each GetColor call, whether scripted or shown as a dialog, until ClearAnswers
// resets them.
std::string lastPrompt;
RGBColor lastStart{};
int calls = 0;

// Item numbers follow the order in which Items appends them, counting from 1. Each edit field is
// followed by its label, so the fields are 4, 6 and 8 and the labels 5, 7 and 9.
enum : int16_t { kOK = 1, kCancel = 2, kPrompt = 3, kRed = 4, kGreen = 6, kBlue = 8 };

Handle Items(const std::string& prompt, const RGBColor& c) {
  std::vector<uint8_t> b;
  AppendTemplateItem(&b, ctrlItem + btnCtrl, Rect{110, 190, 130, 260}, "OK");
  AppendTemplateItem(&b, ctrlItem + btnCtrl, Rect{110, 110, 130, 180}, "Cancel");
  AppendTemplateItem(&b, statText | itemDisable, Rect{10, 10, 28, 260}, prompt.substr(0, 200));
  const char* labels[3] = {"Red:", "Green:", "Blue:"};
  const UInt16 values[3] = {c.red, c.green, c.blue};
  for (int i = 0; i < 3; ++i) {
    // Rows start at 36, 60 and 84; the last ends at 100, clear of the buttons at 110.
    const int16_t top = static_cast<int16_t>(36 + i * 24);
    AppendTemplateItem(&b, editText, Rect{top, 80, static_cast<int16_t>(top + 16), 150}, std::to_string(values[i]));
    AppendTemplateItem(&b, statText | itemDisable, Rect{top, 10, static_cast<int16_t>(top + 16), 70}, labels[i]);
  }
  // Must match the items appended above: two buttons, the prompt and three field-label pairs. The
  // list header stores this less one, big-endian, in the two extra bytes allocated below.
  const int count = 9;
  Handle h = NewHandle(static_cast<Size>(b.size() + 2));
  if (!h) return nullptr;
  (*h)[0] = static_cast<char>((count - 1) >> 8);
  (*h)[1] = static_cast<char>(count - 1);
  std::memcpy(*h + 2, b.data(), b.size());
  return h;
}

// Reads a field as a colour component, pinned to 0..65535: "70000" gives 65535, "-5" gives 0,
// "12ab" gives 12, and empty or non-numeric text gives 0.
UInt16 FieldValue(DialogPtr d, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(d, item, &type, &h, &r);
  Str255 s;
  GetDialogItemText(h, s);
  // Room for the longest Pascal string, 255 bytes, plus the terminator strtol needs.
  char text[256];
  std::memcpy(text, s + 1, s[0]);
  text[s[0]] = 0;
  long v = std::strtol(text, nullptr, 10);
  if (v < 0) v = 0;
  if (v > 65535) v = 65535;
  return static_cast<UInt16>(v);
}

}  // namespace

Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor) {
  const std::string text = prompt ? std::string(reinterpret_cast<const char*>(prompt + 1), prompt[0]) : "";
  const RGBColor start = inColor ? *inColor : RGBColor{};
  ++calls;
  lastPrompt = text;
  lastStart = start;
  // A scripted answer returns before any window is made; a cancelled one leaves outColor
  // untouched.
  if (!Answers().empty()) {
    const std::optional<RGBColor> answer = Answers().front();
    Answers().pop_front();
    if (!answer) return false;
    if (outColor) *outColor = *answer;
    return true;
  }

  Rect bounds{0, 0, 140, 270};
  const Rect screen = GetMainDevice() ? (**GetMainDevice()).gdRect : Rect{0, 0, 480, 640};
  // A point of (0, 0) asks for automatic placement: centred across, a third of the spare height
  // down. On a 640 by 480 screen that gives h 185, v 113.
  if (where.v == 0 && where.h == 0) {
    where.v = static_cast<int16_t>(screen.top + (screen.bottom - screen.top - bounds.bottom) / 3);
    where.h = static_cast<int16_t>(screen.left + (screen.right - screen.left - bounds.right) / 2);
  }
  bounds = Rect{where.v, where.h, static_cast<int16_t>(where.v + 140), static_cast<int16_t>(where.h + 270)};
  Handle items = Items(text, start);
  if (!items) return false;
  PortSwitch port;
  Str255 title = {0};
  DialogPtr d = NewColorDialog(nullptr, &bounds, title, true, dBoxProc, kFirstWindowOfClass, false, 0, items);
  if (!d) {
    DisposeHandle(items);
    return false;
  }
  SetDialogDefaultItem(d, kOK);
  SetDialogCancelItem(d, kCancel);
  SelectDialogItemText(d, kRed, 0, 32767);
  int16_t hit = 0;
  while (hit != kOK && hit != kCancel) ModalDialog(nullptr, &hit);
  // The fields must be read before DisposeDialog; Cancel leaves outColor as it was.
  if (hit == kOK && outColor) *outColor = RGBColor{FieldValue(d, kRed), FieldValue(d, kGreen), FieldValue(d, kBlue)};
  DisposeDialog(d);
  return hit == kOK;
}

namespace colorpicker_test {
void QueueAnswer(std::optional<RGBColor> answer) { Answers().push_back(answer); }
void ClearAnswers() {
  Answers().clear();
  calls = 0;
  lastPrompt.clear();
  lastStart = RGBColor{};
}
std::string LastPrompt() { return lastPrompt; }
RGBColor LastStart() { return lastStart; }
int Calls() { return calls; }
}  // namespace colorpicker_test
