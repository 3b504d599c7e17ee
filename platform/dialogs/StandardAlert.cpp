// The standard alert: its item list is made here from the texts (buttons
// first, so their numbers are the standard ones when all are present, then
// the icon and two user items that draw the message in bold and the
// explanation plain), sized to the wrapped texts, placed at the alert
// position and run with ModalDialog.
#include "platform/dialogs/StandardAlert.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialogs/DialogState.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/windows/Window.h"

using namespace dialogs_internal;

namespace {

constexpr int16_t kMargin = 20;
constexpr int16_t kTextLeft = 74;
constexpr int16_t kTextWidth = 320;
constexpr int16_t kWidth = kTextLeft + kTextWidth + kMargin;
constexpr int16_t kButtonHeight = 20;
constexpr int16_t kButtonMinWidth = 68;
constexpr int16_t kButtonGap = 12;
constexpr uint16_t kAlertPosition = 0x300A;

struct Texts {
  DialogPtr dialog;
  std::string message;
  std::string explanation;
  int16_t messageItem;
  int16_t explanationItem;
};

// The texts of the alerts on screen, newest last: an update of an outer
// alert can arrive while an inner one runs.
std::vector<Texts*>& Shown() {
  static std::vector<Texts*> shown;
  return shown;
}

std::string FromPascal(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

void DrawAlertText(DialogPtr d, int16_t itemNo) {
  for (Texts* t : Shown()) {
    if (t->dialog != d) continue;
    Rect r;
    GetDialogItem(d, itemNo, nullptr, nullptr, &r);
    PortSwitch scope(d);
    TextFace(itemNo == t->messageItem ? bold : normal);
    DrawWrappedText(itemNo == t->messageItem ? t->message : t->explanation, r);
    TextFace(normal);
    return;
  }
}

// A generous count of the lines `text` wraps to in the current port: the
// items clip what they draw, so too many only leaves room.
int16_t LinesFor(const std::string& text) {
  if (text.empty()) return 0;
  int lines = 0;
  size_t start = 0;
  for (;;) {
    size_t end = text.find_first_of("\r\n", start);
    size_t len = (end == std::string::npos ? text.size() : end) - start;
    int width = len ? TextWidth(text.data(), static_cast<int16_t>(start),
                                static_cast<int16_t>(std::min<size_t>(len, 32767)))
                    : 0;
    // Breaking at spaces leaves lines short of the full width.
    lines += std::max(1, (width * 5 / 4 + kTextWidth - 1) / kTextWidth);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return static_cast<int16_t>(std::min(lines, 40));
}

void Put16(std::vector<uint8_t>& out, int16_t v) {
  out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

struct Button {
  int16_t role;  // kAlertStdAlertOKButton ...
  std::string title;
};

std::string ButtonTitle(ConstStringPtr text, const char* standard) {
  if (text == reinterpret_cast<ConstStringPtr>(-1)) return standard;
  return FromPascal(text);
}

}  // namespace

OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, int16_t* outItemHit) {
  Texts texts{nullptr, FromPascal(inError), FromPascal(inExplanation), 0, 0};

  std::vector<Button> buttons;
  const AlertStdAlertParamRec* p = inAlertParam;
  std::string okTitle = p && p->defaultText ? ButtonTitle(p->defaultText, "OK") : "OK";
  buttons.push_back({kAlertStdAlertOKButton, okTitle.empty() ? "OK" : okTitle});
  if (p && p->cancelText) buttons.push_back({kAlertStdAlertCancelButton, ButtonTitle(p->cancelText, "Cancel")});
  if (p && p->otherText) buttons.push_back({kAlertStdAlertOtherButton, ButtonTitle(p->otherText, "Don't Save")});

  // Sizes are measured with the port font the dialog will draw in.
  GrafPtr savedPort;
  GetPort(&savedPort);
  GrafPort measure;
  OpenPort(&measure);
  FontInfo fi;
  GetFontInfo(&fi);
  const int16_t lineHeight = static_cast<int16_t>(fi.ascent + fi.descent + fi.leading);
  TextFace(bold);
  const int16_t messageLines = std::max<int16_t>(1, LinesFor(texts.message));
  TextFace(normal);
  const int16_t explanationLines = LinesFor(texts.explanation);
  std::vector<int16_t> widths;
  for (const Button& b : buttons) {
    Str255 t;
    t[0] = static_cast<unsigned char>(std::min<size_t>(b.title.size(), 255));
    std::copy_n(b.title.begin(), t[0], t + 1);
    widths.push_back(std::max<int16_t>(kButtonMinWidth, static_cast<int16_t>(StringWidth(t) + 20)));
  }
  ClosePort(&measure);
  SetPort(savedPort);

  Rect message{10, kTextLeft, static_cast<int16_t>(10 + messageLines * lineHeight), kWidth - kMargin};
  Rect explanation{static_cast<int16_t>(message.bottom + 6), kTextLeft,
                   static_cast<int16_t>(message.bottom + 6 + explanationLines * lineHeight), kWidth - kMargin};
  int16_t textBottom = explanationLines ? explanation.bottom : message.bottom;
  int16_t buttonTop = static_cast<int16_t>(std::max<int16_t>(textBottom, 52) + 16);

  // The first button at the right, Cancel to its left, the third at the far left.
  std::vector<uint8_t> list;
  Put16(list, 0);
  int16_t right = kWidth - kMargin;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Rect r{buttonTop, 0, static_cast<int16_t>(buttonTop + kButtonHeight), 0};
    if (buttons[i].role == kAlertStdAlertOtherButton) {
      r.left = kMargin;
      r.right = static_cast<int16_t>(kMargin + widths[i]);
    } else {
      r.right = right;
      r.left = static_cast<int16_t>(right - widths[i]);
      right = static_cast<int16_t>(r.left - kButtonGap);
    }
    AppendTemplateItem(&list, ctrlItem + btnCtrl, r, buttons[i].title.substr(0, 255));
  }
  if (inAlertType != kAlertPlainAlert) {
    int16_t id = inAlertType == kAlertStopAlert ? kStopIcon
                 : inAlertType == kAlertCautionAlert ? kCautionIcon : kNoteIcon;
    std::string data{static_cast<char>(static_cast<uint16_t>(id) >> 8), static_cast<char>(id & 0xFF)};
    AppendTemplateItem(&list, iconItem | itemDisable, Rect{10, kMargin, 42, static_cast<int16_t>(kMargin + 32)}, data);
  }
  AppendTemplateItem(&list, userItem | itemDisable, message);
  if (explanationLines) AppendTemplateItem(&list, userItem | itemDisable, explanation);
  int16_t count = static_cast<int16_t>(buttons.size() + (inAlertType != kAlertPlainAlert) + 1 + (explanationLines ? 1 : 0));
  list[0] = static_cast<uint8_t>((count - 1) >> 8);
  list[1] = static_cast<uint8_t>((count - 1) & 0xFF);

  Handle items = nullptr;
  if (PtrToHand(list.data(), &items, static_cast<Size>(list.size())) != noErr) return memFullErr;
  Rect bounds{0, 0, static_cast<int16_t>(buttonTop + kButtonHeight + 14), kWidth};
  PlaceByPosition(&bounds, p && p->position ? p->position : kAlertPosition);
  static const unsigned char kNoTitle[1] = {0};
  DialogPtr d = NewColorDialog(nullptr, &bounds, kNoTitle, false, p && p->movable ? movableDBoxProc : dBoxProc,
                               kFirstWindowOfClass, false, 0, items);
  if (!d) {
    DisposeHandle(items);
    return memFullErr;
  }
  texts.dialog = d;
  texts.messageItem = static_cast<int16_t>(count - (explanationLines ? 1 : 0));
  texts.explanationItem = explanationLines ? count : 0;
  for (int16_t item : {texts.messageItem, texts.explanationItem}) {
    if (!item) continue;
    Rect r;
    GetDialogItem(d, item, nullptr, nullptr, &r);
    SetDialogItem(d, item, userItem | itemDisable, UserItemHandle(DrawAlertText), &r);
  }

  auto itemOf = [&](int16_t role) -> int16_t {
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i].role == role) return static_cast<int16_t>(i + 1);
    return 0;
  };
  int16_t defaultItem = p && p->defaultButton ? itemOf(p->defaultButton) : 1;
  SetDialogDefaultItem(d, defaultItem ? defaultItem : 1);
  if (p && p->cancelButton) SetDialogCancelItem(d, itemOf(p->cancelButton));

  Shown().push_back(&texts);
  ShowWindow(d);
  SelectWindow(d);
  int16_t hit = 0;
  do {
    ModalDialog(p ? p->filterProc : nullptr, &hit);
    // A filter that disposed of the alert would leave nothing to answer.
    if (!IsDialogWindow(d)) break;
  } while (hit < 1 || hit > static_cast<int16_t>(buttons.size()));
  Shown().pop_back();
  SetPort(savedPort);
  if (!IsDialogWindow(d)) return paramErr;
  DisposeDialog(d);
  if (outItemHit) *outItemHit = buttons[static_cast<size_t>(hit - 1)].role;
  return noErr;
}
