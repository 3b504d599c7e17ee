// The fields kind: its items, showing and writing the value, enabling
// fields, Defaults, and the checks OK makes.
#include "toolkit/kernel/FieldParts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/kernel/KernalAttributes.h"
#include "toolkit/kernel/ValueChecks.h"

namespace {

// Each field edits one token of a script value: TokenOf maps field i to token i plus the dialog's
// offset, for reading and writing alike. PreSetUpFields works on the template and leaves itemIds
// holding n fields followed by n dimming covers. On the live dialog SetUpFields places the covers
// and writes initial values, then RereadFieldData shows the tokens and records their versions,
// which CheckFieldData compares before reading again. OutputFieldData carries an edit back to the
// script, while CheckFieldsValidity judges the text shown in the items.
constexpr SInt16 kTitleLeft = 6;
constexpr SInt16 kFieldsLeft = 10;
constexpr SInt16 kFieldWidth = 250;
constexpr SInt16 kPromptWidth = 80;
constexpr SInt16 kPromptAndField = 330;  // a wider prompt leaves a narrower field
constexpr SInt16 kLineHeight = 16;
constexpr SInt16 kFieldGap = 8;
constexpr SInt16 kNoPromptIndent = 20;
constexpr SInt16 kDoubleMargin = 3;  // the dimmed double covers the field's frame
// Twice 16383 is 32766, which still fits the 16-bit itemCount.
constexpr SInt16 kMostFields = 16383;  // so that the doubled item list stays countable
constexpr short kWholeText = 32767;
constexpr const char* kNotText = "???";
constexpr const char* kCheckHeader = "Dialog";

FieldSetInfo* Info(ItemSet* set) { return static_cast<FieldSetInfo*>(set->otherData); }

// The token field `field` edits; false when its number would not fit 16
// bits, so that such a field reads and writes nothing.
bool TokenOf(const ItemSet* set, SInt16 field, SInt16* which) {
  // The sum is made in 32 bits: field 10 at offset 32760 gives 32770 and is refused, where 16 bits
  // would wrap to a negative token.
  const int32_t token = int32_t{field} + set->global_offset;
  if (token < 0 || token > 32767) return false;
  *which = static_cast<SInt16>(token);
  return true;
}

// The disable bit is masked off, so a disabled edit field still counts as one.
bool IsEditField(DialogPtr dial, SInt16 item) { return (GetDItemType(dial, item) & ~itemDisable) == editText; }

// The empty token the value is padded with, as a writable text.
char* EmptyToken() {
  // One buffer serves all calls and is filled again by each.
  static char empty[256];
  nstrcpy(empty, ConstantString(GLOBAL_STRINGS, sc_EMPTY_STRING, ""), sizeof empty);
  return empty;
}

// The value gets empty tokens until token `which` exists, then that token
// gets `text`.
void WriteFieldToken(EntryRef* entry, SInt16 which, const char* text) {
  // With an empty value and token 2, tokens 0 and 1 end up empty and token 2 gets the text.
  FillToksUpTo(entry, which, EmptyToken());
  std::string copy = text;
  SetOrAddATok(entry, which, copy.data());
}

// A computed value is shown, never edited: the field becomes a dimmed
// static text, and its frame goes.
void MakeStaticField(DialogPtr dial, SInt16 item) {
  // After the first change the item is static text, so later rereads of the same computed value
  // stop here.
  if (!IsEditField(dial, item)) return;
  EnableDialogItem(dial, item, 0);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(dial, item, &type, &h, &box);
  SetDialogItem(dial, item, statText | itemDisable, h, &box);
  // The frame lies outside the item's rectangle, so the area grows by 3 pixels on each side before
  // it is erased and marked for redrawing.
  InsetRect(&box, -kDoubleMargin, -kDoubleMargin);
  // EraseRect and InvalRect act on the current port, which must therefore be the dialog's.
  PortSwitch port(dial);
  EraseRect(&box);
  InvalRect(&box);
}

// The first of the format attributes that is present.
EntryRef* FormatsOf(EntryRef* read) {
  // The order is the precedence: "Formats" hides a "Type" given beside it.
  for (const char* name : {"Formats", "Format", "Type", "Types"})
    if (EntryRef* attrib = KernalAttrib(read, name)) return attrib;
  return nullptr;
}

}  // namespace

// Settles the number of fields, then makes the items in a fixed order: template numbers, texts,
// covers. A usable "ForceCount" goes before the one-token rule, and that before the number of
// tokens in the value.
SInt16 PreSetUpFields(ItemSet* set, KernalTemplate* dial) {
  SInt16 n = 0;
  SInt16 forced = 0;
  // A count outside what a byte held counts as none.
  if (KernalNumber(set->read, "ForceCount", 0, &forced) && forced >= 0 && forced <= 255)
    n = forced;
  else if (set->just_one)
    n = 1;
  else
    n = std::min<SInt16>(CountTokens(set->entry), kMostFields);

  // Only n for now, since GetIdList fills itemCount entries; PreSetUpDisableItems doubles it once
  // the covers exist.
  set->itemCount = n;
  // Room for both halves: with five fields, entries 0 to 4 are the fields and 5 to 9 their covers.
  set->itemIds = static_cast<SInt16*>(ExpMalloc(static_cast<SInt32>(sizeof(SInt16)) * std::max<SInt32>(2 * n, 1)));
  auto* info = static_cast<FieldSetInfo*>(ExpMalloc(sizeof(FieldSetInfo)));
  UInt8* disabled = static_cast<UInt8*>(ExpMalloc(std::max<SInt32>(n, 1)));
  if (!set->itemIds || !info || !disabled) return 0;
  // Zero means enabled, the state in which each field starts.
  std::memset(disabled, 0, static_cast<size_t>(std::max<SInt16>(n, 1)));
  *info = FieldSetInfo{n, disabled, 0};
  // Must be set before the next calls, which read realCount through it.
  set->otherData = info;
  GetIdList(set, dial);
  if (!MakeTextItems(set, dial)) return 0;
  return PreSetUpDisableItems(set, dial);
}

SInt16 MakeTextItems(ItemSet* set, KernalTemplate* dial) {
  FieldSetInfo* info = Info(set);
  const SInt16 n = info->realCount;
  const bool title = KernalFlag(set->read, "TitleLine");
  SInt16 left = title ? kTitleLeft : kFieldsLeft;
  // Title lines are static even without the "Static" flag, and they take no prompts.
  info->stat = title || KernalFlag(set->read, "Static") ? 1 : 0;
  EntryRef* prompts = nullptr;
  if (!title) {
    prompts = KernalAttrib(set->read, "Prompts");
    if (!prompts) prompts = KernalAttrib(set->read, "Prompt");
  }
  const SInt16 promptCount = prompts ? CountTokens(prompts) : 0;

  SInt16 fieldWidth = kFieldWidth, promptWidth = kPromptWidth;
  SInt16 asked = 0;
  if (!title && KernalNumber(set->read, "PromptWidth", 0, &asked)) {
    promptWidth = asked;
    // Prompt and field share 330 pixels: a prompt of 120 leaves 210 for the field.
    fieldWidth = static_cast<SInt16>(kPromptAndField - asked);
  }
  SInt16 height = kLineHeight;
  SInt16 lines = 0;
  // Three lines give a height of 48 and, with the gap, a step of 56.
  if (KernalNumber(set->read, "Lines", 0, &lines) && lines > 0) height = static_cast<SInt16>(kLineHeight * lines);
  const auto step = static_cast<SInt16>(height + kFieldGap);

  // A part on template items is not laid out; fields it still makes go
  // below everything, one at a time.
  const bool laidOut = n > 0 && set->itemIds[0] == 0;
  SInt16 top = 0;
  if (laidOut) GetPlacementSpecs(dial, set->read, &left, &top, &fieldWidth, static_cast<SInt16>(n * step));

  bool made = false;
  for (SInt16 i = 0; i < n; ++i) {
    if (set->itemIds[i] != 0) continue;
    // ExtendDialog answers with the height before it grew, so the field starts at the old bottom
    // edge.
    const SInt16 y = laidOut ? top : ExtendDialog(dial, step);
    SInt16 x = left;
    if (!title) {
      char prompt[256];
      // Prompts repeat when there are fewer than fields: two prompts over five fields run A, B, A,
      // B, A.
      if (promptCount > 0 && KernalTokenText(prompts, static_cast<SInt16>(i % promptCount), prompt, sizeof prompt)) {
        const Rect box{y, x, static_cast<SInt16>(y + height), static_cast<SInt16>(x + promptWidth)};
        // The prompt's item number is not kept in itemIds, so indexes there count fields alone.
        if (!AppendDItem(dial, statText, box, prompt)) return 0;
        x = static_cast<SInt16>(x + promptWidth);
      } else {
        x = static_cast<SInt16>(x + kNoPromptIndent);
      }
    }
    const Rect box{y, x, static_cast<SInt16>(y + height), static_cast<SInt16>(x + fieldWidth)};
    const SInt16 id = AppendDItem(dial, info->stat ? statText : editText, box, "");
    if (!id) return 0;
    set->itemIds[i] = id;
    if (!made) saveLastVerticalPos = y;
    saveLastHorizontalPos = box.right;
    made = true;
    // Reached only for fields made here, so one on a template item leaves no gap in the column.
    if (laidOut) top = static_cast<SInt16>(top + step);
  }
  return 1;
}

SInt16 PreSetUpDisableItems(ItemSet* set, KernalTemplate* dial) {
  const SInt16 n = Info(set)->realCount;
  for (SInt16 i = 0; i < n; ++i) {
    // One cover per field, those on template items included, so that entry n + i always belongs to
    // field i. The rectangle stays empty until SetUpDisabled copies the field's.
    const SInt16 id = AppendDItem(dial, userItem, Rect{0, 0, 0, 0}, nullptr);
    if (!id) return 0;
    set->itemIds[n + i] = id;
  }
  // From here on itemCount includes the covers, which lets DrawDisabledItem find its part; loops
  // over fields must use realCount.
  set->itemCount = static_cast<SInt16>(2 * n);
  return 1;
}

// This kind has no fixed names to compare with, so it takes any text.
SInt16 FieldAcceptToken(ItemSet*, const char*) { return 1; }

void SetUpDisabled(ItemSet* set, DialogPtr dial) {
  const SInt16 n = Info(set)->realCount;
  for (SInt16 i = 0; i < n; ++i) {
    const SInt16 dimmed = set->itemIds[n + i];
    Rect box{};
    // Taken from the live item, so fields on template items get a matching cover too.
    GetDItemRect(dial, set->itemIds[i], &box);
    InsetRect(&box, -kDoubleMargin, -kDoubleMargin);
    SetDItemRect(dial, dimmed, &box);
    SetDItemProc(dial, dimmed, DrawDisabledItem);
    // Fields start enabled, so the cover is hidden until "EnableParts" turns one off.
    HideDItem(dial, dimmed);
  }
}

void SetUpFields(ItemSet* set, DialogPtr dial) {
  SetUpDisabled(set, dial);
  if (EntryRef* initial = KernalAttrib(set->read, "Initialize")) {
    const SInt16 n = Info(set)->realCount;
    for (SInt16 i = 0; i < n; ++i) {
      char text[256];
      SInt16 which = 0;
      // Only tokens the value lacks are filled: with two tokens present and no offset, fields 2
      // and 3 can get an initial text while 0 and 1 keep theirs. The tokens are counted anew on
      // each pass because each write may lengthen the value.
      if (!TokenOf(set, i, &which) || which < CountTokens(set->entry) ||
          !KernalTokenText(initial, i, text, sizeof text))
        continue;
      // Padded first, so the value lands in the field's own token.
      WriteFieldToken(set->entry, which, text);
    }
  }
  // The 0 lets the reread put the keyboard focus on the first field that can be edited.
  RereadFieldData(set, dial, 0);
}

// Brings the fields in line with the script and starts a new set of version markers. A nonzero
// `selected` leaves the keyboard focus where it is.
void RereadFieldData(ItemSet* set, DialogPtr dial, SInt16 selected) {
  FieldSetInfo* info = Info(set);
  const SInt16 n = info->realCount;
  if (set->vm) {
    // The old markers go first; both reads below then record into the same new set, so a change in
    // the value or in "EnableParts" can be noticed.
    FreeVersionMarkers(set->vm);
    set->vm = nullptr;
  }
  SInt16 count = 0;
  TokenValue* values = GetToksAndRefsWithVersions(set->entry, &count, &set->vm);
  SInt16 which = 0;
  // Token numbers rise with i, so the first field without a token ends the loop, and the fields
  // after it keep their text.
  for (SInt16 i = 0; values && i < n && TokenOf(set, i, &which) && which < count; ++i) {
    const TokenValue& value = values[which];
    const SInt16 item = set->itemIds[i];
    // A token that did not evaluate to a string is shown as a placeholder.
    const char* text = value.flags == string_tok_info && value.result.string ? value.result.string : kNotText;
    if (!value.info.isLiteral) MakeStaticField(dial, item);
    Str255 shown, now;
    CopyCStringToPascal(text, shown);
    GetDItemText(dial, item, now);
    if (Pstricmp(now, shown) != 0) SetDItemText(dial, item, shown);
    if (!selected && value.info.isLiteral && !info->stat && !info->disabled[i] && IsEditField(dial, item)) {
      SetActiveInDialog(dial, item);
      selected = 1;
    }
  }
  if (values) FreeToks(values, count);

  EntryRef* enable = KernalAttrib(set->read, "EnableParts", &set->vm);
  if (!enable) return;
  SInt16 flags = 0;
  TokenValue* on = GetToksWithVersions(enable, &flags, &set->vm);
  for (SInt16 i = 0; on && i < std::min(flags, n); ++i) {
    const bool enabled = KernalTokenFlag(on[i].result.string);
    // `disabled` has the opposite sense, so unequal means nothing to do: an enabling flag of 1
    // against a disabled mark of 0 is already in force.
    if (enabled != (info->disabled[i] != 0)) continue;
    EnableEditTextItem(dial, set->itemIds[i], set->itemIds[n + i], enabled ? 1 : 0);
    info->disabled[i] = enabled ? 0 : 1;
  }
  if (on) FreeToks(on, flags);
}

void CheckFieldData(ItemSet* set, DialogPtr dial) {
  // Without markers there is nothing to compare, so the value is read again.
  if (set->vm && SameVersions(set->vm)) return;
  // The 1 keeps this repeated check from moving the focus while the user types.
  RereadFieldData(set, dial, 1);
}

void OutputFieldData(ItemSet* set, DialogPtr dial, SInt16 index) {
  FieldSetInfo* info = Info(set);
  // An index from realCount up is a cover's, since itemCount holds both halves.
  if (index < 0 || index >= info->realCount || info->stat) return;
  const SInt16 item = set->itemIds[index];
  // A field made static for a computed value ends here, so its expression is not replaced by the
  // shown result.
  if (!IsEditField(dial, item)) return;
  Str255 text;
  GetDItemText(dial, item, text);
  SInt16 which = 0;
  if (TokenOf(set, index, &which)) WriteFieldToken(set->entry, which, PStringToString(text).c_str());
}

void DoFieldDefaults(ItemSet* set, DialogPtr dial) {
  EntryRef* defaults = KernalAttrib(set->read, "Default");
  if (!defaults) defaults = KernalAttrib(set->read, "Defaults");
  if (!defaults) return;
  const SInt16 n = std::min(CountTokens(defaults), Info(set)->realCount);
  for (SInt16 i = 0; i < n; ++i) {
    char text[256];
    // A default that cannot be read leaves its field alone and the later ones still get theirs.
    if (!KernalTokenText(defaults, i, text, sizeof text)) continue;
    SInt16 which = 0;
    if (!TokenOf(set, i, &which)) continue;
    if (which < CountTokens(set->entry)) {
      // A computed value is never written over.
      TokInfo tokInfo{};
      GetATokWithInfoAndVersions(set->entry, which, &tokInfo, nullptr);
      // Copied out before FreeTokInfo releases what the record holds.
      const bool literal = tokInfo.isLiteral != 0;
      FreeTokInfo(&tokInfo);
      if (!literal) continue;
      SetATok(set->entry, which, text);
    }
    Str255 shown;
    CopyCStringToPascal(text, shown);
    SetDItemText(dial, set->itemIds[i], shown);
  }
  // The new text of the focused field is selected whole, so typing replaces it; the end value lies
  // beyond any 255-character text.
  if (const SInt16 focus = GetDialogKeyboardFocusItem(dial)) SelectDialogItemText(dial, focus, 0, kWholeText);
}

void FreeFieldMemory(ItemSet* set) {
  if (set->vm) FreeVersionMarkers(set->vm);
  set->vm = nullptr;
  if (FieldSetInfo* info = Info(set)) {
    // The array goes first, as its pointer is kept in the record freed next.
    if (info->disabled) ExpFree(info->disabled);
    ExpFree(info);
  }
  set->otherData = nullptr;
}

void DrawDisabledItem(DialogPtr dial, int16_t item) {
  SInt16 which = 0;
  ItemSet* set = FindSetForItem(dial, item, &which);
  if (!set || set->type != _FIELDS_ || !set->otherData) return;
  const SInt16 n = Info(set)->realCount;
  // With four fields, index 6 is the cover of field 2; an index below 4 is a field and draws
  // nothing here.
  if (which >= n) DrawGrayTextBox(dial, item, set->itemIds[which - n]);
}

// Answers 1 when each field fits its format, or when the part has no formats at all. The first
// field that fails gets the message and ends the check, so one OK shows one complaint.
SInt16 CheckFieldsValidity(ItemSet* set, DialogPtr dial) {
  EntryRef* formats = FormatsOf(set->read);
  const SInt16 formatCount = formats ? CountTokens(formats) : 0;
  if (formatCount <= 0) return 1;
  EntryRef* range = KernalAttrib(set->read, "VRange");
  char lower[256] = "", upper[256] = "";
  const bool hasLower = range && KernalTokenText(range, 0, lower, sizeof lower);
  // An upper bound counts only beside a lower one; a single "VRange" token sets a minimum alone.
  const bool hasUpper = hasLower && KernalTokenText(range, 1, upper, sizeof upper);
  SInt16 length = 0;
  // "StringLength" is looked at only when there is no "VRange".
  const bool hasLength = !range && KernalNumber(set->read, "StringLength", 0, &length);
  const char* low = hasLower ? lower : nullptr;
  const char* high = hasUpper ? upper : nullptr;

  const SInt16 n = Info(set)->realCount;
  for (SInt16 i = 0; i < n; ++i) {
    const SInt16 item = set->itemIds[i];
    Str255 shown;
    GetDItemText(dial, item, shown);
    const std::string text = PStringToString(shown);
    char format[256] = "";
    // Formats repeat like prompts: two formats over three fields check the third by the first.
    KernalTokenText(formats, static_cast<SInt16>(i % formatCount), format, sizeof format);
    SInt16 answer = 0;
    const char* kind = "";
    // The buffer outlives the call, and below any text in it marks a failure, so it is emptied for
    // each field.
    err_msg[0] = 0;
    // Only the first letter matters, in either case; a letter not listed leaves the field
    // unchecked.
    switch (std::toupper(static_cast<unsigned char>(format[0]))) {
      case 'B':
        answer = CheckBoolean(text.c_str(), low, high);
        kind = " boolean";
        break;
      case 'F':
      case 'N':
        answer = CheckFloat(text.c_str(), low, high);
        kind = " number";
        break;
      case 'I':
        answer = CheckInteger(text.c_str(), low, high);
        // The leading n completes the article in "A%s", giving "An integer value is required."
        kind = "n integer";
        break;
      case 'R':
        // No bounds are passed, so "VRange" has no effect on rationals.
        answer = CheckRational(text.c_str(), nullptr, nullptr);
        kind = " rational";
        break;
      case 'S':
        if (hasLength && static_cast<SInt32>(text.size()) != length)
          std::snprintf(err_msg, sizeof err_msg, "The string must be %hd characters long.", length);
        break;
      default:
        break;
    }
    // 1 asks for a value of the right kind; -1 reports one outside the bounds, worded by whether
    // an upper one was given.
    if (answer == 1) {
      std::snprintf(err_msg, sizeof err_msg, "A%s value is required.", kind);
    } else if (answer == -1) {
      if (high)
        std::snprintf(err_msg, sizeof err_msg, "The value must be between %.100s and %.100s.", low, high);
      else
        std::snprintf(err_msg, sizeof err_msg, "The value must be at least %.100s.", low);
    }
    if (!err_msg[0]) continue;
    // The field to mend is ready for typing, unless it cannot take any.
    if (GetDItemType(dial, item) == editText && IsShownDItem(dial, item)) SetActiveInDialog(dial, item);
    MsgPrint(kCheckHeader, 0, err_msg, NORMAL_OPTIONS, nullptr);
    return 0;
  }
  return 1;
}
