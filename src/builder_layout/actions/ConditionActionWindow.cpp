// The condition/action pairs window: reading the triples, the two-column
// rows and their drawing, the until menus and Instances of the selected
// call, the status pair and the value editors of each side, new pairs and
// calls, moves by dragging, the Edit menu, idle re-reads and close.
#include "builder_layout/actions/ConditionActionWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/config/AttributeValues.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/ObjectLists.h"
#include "builder_core/tree/ValueLinks.h"
#include "builder_core/values/RelatedAttribs.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_core/values/ValueChanges.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_layout/actions/ActionScrap.h"
#include "builder_layout/choosers/ActionTypeChooser.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/menus/Menus.h"
#include "shell/services/AsyncEditors.h"
#include "shell/startup/ShellGlobals.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Edits an attribute whose tokens come in threes (a condition, "=>" and an action list) as a
// two-column list with one frame per pair. Reading turns the tokens into pair records and list
// rows; each cell stores its pair's index and first row, and drawing, selection and edits find
// their pair through that. Edits change the script's tokens rather than the records, which are
// rebuilt by a re-read, either at once or when the idle pass finds a version marker out of date.
// The selected call's Instances and until values are held apart from the pairs, and typed
// Instances text is written after a pause or when the focus moves on. The list of open windows
// decides whether a window pointer still has a record, so it is asked again after steps that may
// close the window.
constexpr short kRowHeight = 22;
constexpr short kCellFont = 4;
constexpr short kCellFontSize = 9;
constexpr short kCautionAlertIcon = 2;
// Seconds an Instances edit waits before it is written.
constexpr unsigned long kInstancesPause = 3;
const char* const kCancelVals[] = {"NONE", "FORCE_ONE", "FORCE_ALL"};
const char* const kTrialEnd = "TRIAL_END";
const char* const kArrow = "=>";

// GetActionsWindow looks here before it reads a window's refcon. A window of another kind, or one
// already closed, thus gives null and not a pointer to something else.
std::vector<WindowPtr> openWindows;
// The dialog's size as the template opens it: the smallest it may grow to.
short minWidth = 0, minHeight = 0;
// The two base menus are templates that are copied at every read. trialUntilMenu is used directly
// and shared by the trial windows, so the code that disposes menus has to leave it out.
MenuHandle eventUntilBase = nullptr;
MenuHandle trialUntilMenu = nullptr;
MenuHandle untilEventsBase = nullptr;

// Puts the application's resource number in the upper 16 bits of a short icon ID. Zero (no icon)
// and IDs whose upper half is already filled pass unchanged, so applying it twice does no harm.
SInt32 ExtendedIcon(SInt32 icon) {
  if (!icon || (icon >> 16) != 0) return icon;
  return (static_cast<SInt32>(static_cast<UInt16>(ApplicationResource)) << 16) | static_cast<UInt16>(icon);
}
unsigned long NowSeconds() { return TickCount() / 60; }
// The mark of a keystroke now: one more than the second, so 0 stays "none".
unsigned long KeystrokeMark() { return NowSeconds() + 1; }

// A copy of `base` with its own ID and an empty title.
MenuHandle CopyMenu(MenuHandle base, short id) {
  MenuHandle copy = NewMenu(id, reinterpret_cast<const unsigned char*>(""));
  // A null base gives an empty menu. Inserting item i after item i - 1 keeps the order, and the
  // disabled state is copied with the text.
  for (short i = 1; base && i <= CountMenuItems(base); i++) {
    Str255 text;
    GetMenuItemText(base, i, text);
    InsertMenuItemText(copy, text, static_cast<SInt16>(i - 1));
    if (!IsMenuItemEnabled(base, i)) DisableMenuItem(copy, i);
  }
  return copy;
}

// Menus are fetched when the first window opens and then kept, because later windows copy from
// them or use them directly.
void LoadMenusOnce() {
  if (!eventUntilBase) eventUntilBase = GetMenu(kEventUntilMenuID);
  if (!trialUntilMenu) trialUntilMenu = GetMenu(kTrialUntilMenuID);
  if (!untilEventsBase) untilEventsBase = GetMenu(kUntilEventsMenuID);
}

ConditionActionPair* PairAt(ActionWindow* w, short i) {
  return (w->pairs && i >= 0 && i < w->pairs->count) ? static_cast<ConditionActionPair*>(GetFromList(w->pairs, i))
                                                     : nullptr;
}
ConditionDesc* ConditionOf(ConditionActionPair* p) {
  return (p && p->conditions && p->conditions->count) ? static_cast<ConditionDesc*>(GetFromList(p->conditions, 0))
                                                      : nullptr;
}
ActionDesc* ActionOf(ConditionActionPair* p, short offset) {
  return (p && p->actions && offset >= 0 && offset < p->actions->count)
             ? static_cast<ActionDesc*>(GetFromList(p->actions, offset))
             : nullptr;
}
// A pair takes as many rows as its longer side: two condition lines and three calls need three
// rows. The minimum of one keeps an empty pair visible and selectable.
short PairRows(const ConditionActionPair* p) { return std::max<short>(1, std::max(p->ccount, p->acount)); }

// Gives back what ReadElementPairs, ReadCondition and ReadActions took: the references of both
// sides and of each call, the duration lines and the version markers. These go first, since they
// are reached through the lists that are killed after them.
void FreePairs(ZYMList pairs) {
  if (!pairs) return;
  for (SInt16 i = 0; i < pairs->count; i++) {
    auto* p = static_cast<ConditionActionPair*>(GetFromList(pairs, i));
    if (p->cref) TrashRef(p->cref);
    if (p->aref) TrashRef(p->aref);
    for (SInt16 c = 0; p->conditions && c < p->conditions->count; c++) {
      auto* d = static_cast<ConditionDesc*>(GetFromList(p->conditions, c));
      FreeDurationInputs(d->durInputList, d->durListCount);
      ReleaseVersionMarkers(&d->vm);
    }
    if (p->conditions) KillList(p->conditions);
    for (SInt16 a = 0; p->actions && a < p->actions->count; a++) {
      auto* d = static_cast<ActionDesc*>(GetFromList(p->actions, a));
      if (d->ref) TrashRef(d->ref);
      ReleaseVersionMarkers(&d->vm);
    }
    if (p->actions) KillList(p->actions);
  }
  KillList(pairs);
}

// The entry a token names: its reference, or the entry of its text.
EntryRef* GetTheReference(const TokenValue& tok) {
  if (tok.flags == reference_tok_info) return tok.result.ref;
  if (!tok.result.string || !*tok.result.string) return nullptr;
  std::string name = tok.result.string;
  return LocateEntry(name.data());
}

// Gives -1 for a name that matches no action type. Drawing leaves such a call's row blank and
// opening passes over it, so check the index before using it on sbActions.
short ActionTypeIndex(const char* name) {
  for (short i = 0; sbActions && name && i < sbActionCount; i++)
    if (stricmp_2(sbActions[i].name, name) == 0) return i;
  return -1;
}

void FirstExpression(EntryRef* ref, unsigned char* out) {
  char text[256] = {0};
  GetOrSetExpression(ref, 0, text, sizeof text, expr_READ_EXPR);
  CopyCStringToPascal(text, out);
}

// Reads the tokens with the global callByValueInline set to 1 and puts the old value back at once,
// so other evaluation does not run with the changed setting.
TokenValue* ReadByValue(EntryRef* ref, SInt16* count, VersionMarker** vm, bool refsOnly) {
  const SInt16 saved = callByValueInline;
  callByValueInline = 1;
  TokenValue* toks = refsOnly ? GetRefsWithVersions(ref, count, vm) : GetToksAndRefsWithVersions(ref, count, vm);
  callByValueInline = saved;
  return toks;
}

// Fills the action side of a pair with one record per call: its reference, its type's index and
// its parameters as text. Each record has its own version markers, which the idle pass compares to
// notice a changed parameter. Markers for the list as a whole are dropped here because
// ReadElementPairs adds the list's entry to the window's markers.
void ReadActions(ConditionActionPair* p) {
  p->actions = InitZYMList(sizeof(ActionDesc), structure + LIST_ZERO_NEW, 4);
  SInt16 n = 0;
  VersionMarker* vm = nullptr;
  TokenValue* calls = ReadByValue(p->aref, &n, &vm, true);
  ReleaseVersionMarkers(&vm);
  for (SInt16 i = 0; calls && i < n; i++) {
    auto* d = static_cast<ActionDesc*>(NewItem(p->actions));
    if (!d) break;
    d->ref = calls[i].result.ref;
    // The record takes its own share of the call before FreeToks gives up the tokens; FreePairs
    // returns it.
    UntrashRef(d->ref);
    char name[kEntryNameBufferSize] = {0};
    GetEntryName(name, d->ref);
    d->id = ActionTypeIndex(name);
    char text[256] = {0};
    EntriesToBufferWithVersions(d->ref, text, 2, sizeof text, &d->vm);
    DoAppendOneVersion(&d->vm, d->ref);
    CopyCStringToPascal(text, d->value);
  }
  if (calls) FreeToks(calls, n);
  p->acount = static_cast<short>(p->actions->count);
}

// Builds a single condition record whose duration lines become the rows of the left column. With
// no lines the count is still 1, and that one row is drawn as "Never".
void ReadCondition(ConditionActionPair* p) {
  p->conditions = InitZYMList(sizeof(ConditionDesc), structure + LIST_ZERO_NEW, 1);
  auto* d = static_cast<ConditionDesc*>(NewItem(p->conditions));
  if (!d) return;
  char text[256] = {0};
  ReadEvtDuration(0, p->cref, text, &d->curDurMenu, &d->durationType, &d->durInputList, &d->durListCount, nullptr,
                  &d->maxDur, &d->durDef, &d->vm, -1);
  nstrcpy(d->durationString, text, sizeof d->durationString);
  p->ccount = std::max<short>(1, d->durListCount);
}

// The pairs of the attribute, or null when the user refused a damaged one.
ZYMList ReadElementPairs(EntryRef* ref, VersionMarker** vm, bool* refused) {
  *refused = false;
  ZYMList pairs = InitZYMList(sizeof(ConditionActionPair), structure + LIST_ZERO_NEW, 4);
  SInt16 n = 0;
  TokenValue* toks = ReadByValue(ref, &n, vm, false);
  // Each step takes three tokens. With seven tokens, pairs are read at 0 and 3, while at 6 there
  // is no room for three, so the attribute counts as damaged. So does a middle token other than
  // "=>", or a side that names no entry.
  for (SInt16 i = 0; toks && i < n; i += 3) {
    const bool good = i + 2 < n && toks[i + 1].flags != reference_tok_info && toks[i + 1].result.string &&
                      std::strcmp(toks[i + 1].result.string, kArrow) == 0 && GetTheReference(toks[i]) &&
                      GetTheReference(toks[i + 2]);
    if (!good) {
      const short answer =
          MsgPrint(BuilderString(_SB_ERROR), kCautionAlertIcon, BuilderString(_msg_ERR_IN_ACTION_DESC),
                   ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT | NULLIFY_CANCEL | RENAME_OK, LogFP, "Delete");
      if (answer == MSG_OK) {
        // Agreeing to "Delete" removes the tokens from the damaged triple on and keeps the pairs
        // read so far. Any other answer gives up the whole read, and the caller gets null with
        // refused set.
        KillAllToksAfter(ref, i, 0);
        break;
      }
      *refused = true;
      break;
    }
    auto* p = static_cast<ConditionActionPair*>(NewItem(pairs));
    if (!p) break;
    // The token index of the condition, not the pair's number: the third pair has 6. Moving and
    // removing pairs use it to find the triple in the attribute's expressions.
    p->startPos = i;
    p->cref = GetTheReference(toks[i]);
    p->aref = GetTheReference(toks[i + 2]);
    UntrashRef(p->cref);
    UntrashRef(p->aref);
    unsigned char shown[256] = {0};
    // The values read here serve only for their status and version markers; the text put in shown
    // is not used.
    p->cset = GetAttributeValue(nullptr, shown, nullptr, p->cref, -5, nullptr, vm);
    p->aset = GetAttributeValue(nullptr, shown, nullptr, p->aref, -5, nullptr, vm);
    DoAppendOneVersion(vm, p->cref);
    DoAppendOneVersion(vm, p->aref);
    // Only a side with status 1 is broken up into lines or calls. With another status its
    // expression is kept as one text, which takes one row.
    if (p->cset == 1) {
      ReadCondition(p);
    } else {
      FirstExpression(p->cref, p->cval);
      p->ccount = 1;
    }
    if (p->aset == 1) {
      ReadActions(p);
    } else {
      FirstExpression(p->aref, p->aval);
      p->acount = 1;
    }
  }
  if (toks) FreeToks(toks, n);
  if (*refused) {
    FreePairs(pairs);
    return nullptr;
  }
  return pairs;
}

// The names of the events offered in the until submenu.
std::vector<std::string> GetEventList(EntryRef* ref, VersionMarker** vm) {
  std::vector<std::string> names;
  EntryRef* base = GetHierarchyBase(ref);
  std::string tts = BuilderString(_str_TRIAL_TYPES), tt = BuilderString(_str_TRIAL_TYPE);
  std::string evs = BuilderString(_str_EVENTS), ev = BuilderString(_str_EVENT);
  short ttCount = 0;
  EntryRef** trials = GetObjectList(tts.data(), tt.data(), base, &ttCount, 0);
  EntryRef** events = nullptr;
  short evCount = 0;
  // Keeps only events found under each trial type: the first type's list is the start and every
  // later one is intersected with it. With Picture and Sound in one type and Sound and Text in the
  // next, only Sound is left.
  for (short i = 0; i < ttCount; i++) {
    short n = 0;
    EntryRef** more = GetObjectList(evs.data(), ev.data(), trials[i], &n, 0);
    if (i == 0) {
      events = more;
      evCount = n;
    } else {
      short len = 0;
      events = IntersectObjectLists(events, more, evCount, n, &len);
      evCount = len;
    }
  }
  for (short i = 0; i < evCount; i++) {
    char name[kEntryNameBufferSize] = {0};
    if (GetEntryName(name, events[i])) names.emplace_back(name);
    // A marker per offered event makes the idle pass rebuild the menu when one of them changes.
    if (vm) DoAppendOneVersion(vm, events[i]);
  }
  FreeObjectList(events, evCount);
  FreeObjectList(trials, ttCount);
  return names;
}

// Lets go of the call shown below the list. Instances text that is still waiting is dropped, not
// written, so WriteInstances must run first where the typing is to be kept. An instfor of -1
// matches no row, so the next DoActionVisibles loads the call afresh.
void ReleaseEdit(ActionWindow* w) {
  ReleaseVersionMarkers(&w->instvm);
  if (w->editRef) TrashRef(w->editRef);
  w->editRef = nullptr;
  w->instfor = -1;
  w->instEdit = 0;
}

// Stores the pair's index and its first row as two 16-bit numbers, high byte first. Pair 1
// starting at row 300 becomes 0, 1, 1, 44. A cell's place within its pair is then its own row less
// the stored first row.
void WriteCell(ListHandle list, Cell c, short pair, short first) {
  const UInt8 bytes[4] = {static_cast<UInt8>(pair >> 8), static_cast<UInt8>(pair), static_cast<UInt8>(first >> 8),
                          static_cast<UInt8>(first)};
  LSetCell(bytes, 4, c, list);
}

// LGetCell takes the buffer's size in len and returns the number of bytes it copied, so a cell not
// yet filled comes back shorter than 4 and is refused. Rows outside the list are refused before
// that.
bool ReadCell(ListHandle list, Cell c, short* pair, short* first) {
  UInt8 bytes[4] = {0};
  short len = 4;
  if (c.v < 0 || c.v >= (**list).dataBounds.bottom) return false;
  LGetCell(bytes, &len, c, list);
  if (len < 4) return false;
  *pair = static_cast<short>((bytes[0] << 8) | bytes[1]);
  *first = static_cast<short>((bytes[2] << 8) | bytes[3]);
  return true;
}

bool SelectedCell(ActionWindow* w, Cell* c) {
  *c = Cell{0, 0};
  return w->list && LGetSelect(true, c, w->list);
}

void DrawEllipsized(const std::string& text, short width) {
  Str255 p;
  CopyCStringToPascal(text.c_str(), p);
  DrawWideString(p, width, 0);
}

// Draws one row of the left column. A side that is not literal shows its expression in italics on
// the first row only, and a literal one without lines shows "Never" there. Otherwise each row
// shows one duration line as the device's icon and prompt with the mask in brackets, and " or"
// follows on all but the last.
void DrawConditionCell(ConditionActionPair* p, short offset, const Rect& r) {
  const short left = static_cast<short>(r.left + 25);
  const short base = static_cast<short>(r.bottom - 7);
  if (p->cset != 1) {
    if (offset != 0) return;
    TextFace(italic);
    MoveTo(left, base);
    DrawEllipsized(PStringToString(p->cval), static_cast<short>(r.right - r.left - 15));
    TextFace(0);
    return;
  }
  ConditionDesc* d = ConditionOf(p);
  if (!d || d->durListCount == 0) {
    if (offset != 0) return;
    TextFace(italic);
    MoveTo(left, base);
    // The first byte of these strings is their Pascal length: \x05 counts the five letters of
    // Never.
    DrawString(reinterpret_cast<const unsigned char*>("\x05" "Never"));
    TextFace(0);
    return;
  }
  // The action side may be the longer one, so rows past the last duration line stay empty here.
  if (offset >= d->durListCount) return;
  const InDevMaskListRec& line = d->durInputList[offset];
  // A line whose device index lies outside the device table still shows its brackets and mask,
  // just without icon and prompt.
  const InDevRec* dev = (sbIdevs && line.dev >= 0 && line.dev < sbIdevCount) ? &sbIdevs[line.dev] : nullptr;
  Rect icon{static_cast<short>(r.top + 3), static_cast<short>(r.left + 3), static_cast<short>(r.top + 19),
            static_cast<short>(r.left + 19)};
  if (dev && dev->icon) PlotSmallIcon(ExtendedIcon(dev->icon), &icon);
  MoveTo(left, base);
  if (dev) DrawString(reinterpret_cast<const unsigned char*>(dev->prompt));
  DrawString(reinterpret_cast<const unsigned char*>("\x01["));
  const bool last = offset == d->durListCount - 1;
  // A horizontal position, not a width: the right edge less the 11 pixels kept for the arrow, less
  // the widths of "]" and " or". With a right edge of 200 and widths of 4 and 14 it is 171; with
  // the pen at 90 the mask gets 81 pixels. Past that point the width is held at 0.
  const short room = static_cast<short>(r.right - 11 - StringWidth(reinterpret_cast<const unsigned char*>("\x01]")) -
                                        StringWidth(reinterpret_cast<const unsigned char*>("\x03 or")));
  Point pen;
  GetPen(&pen);
  DrawEllipsized(PStringToString(line.mask), static_cast<short>(std::max<short>(0, room - pen.h)));
  DrawString(reinterpret_cast<const unsigned char*>("\x01]"));
  if (!last) DrawString(reinterpret_cast<const unsigned char*>("\x03 or"));
}

// The right column's counterpart of DrawConditionCell: italics for a list that is not literal,
// else one call per row with its type's icon, its prompt and its parameters in brackets. A row
// beyond the last call, or a call of an unknown type, is left blank.
void DrawActionCell(ConditionActionPair* p, short offset, const Rect& r) {
  const short left = static_cast<short>(r.left + 25);
  const short base = static_cast<short>(r.bottom - 7);
  if (p->aset != 1) {
    if (offset != 0) return;
    TextFace(italic);
    MoveTo(left, base);
    DrawEllipsized(PStringToString(p->aval), static_cast<short>(r.right - r.left - 6));
    TextFace(0);
    return;
  }
  ActionDesc* d = ActionOf(p, offset);
  if (!d || d->id < 0) return;
  const TypeDesc& type = sbActions[d->id];
  Rect icon{static_cast<short>(r.top + 3), static_cast<short>(r.left + 3), static_cast<short>(r.top + 19),
            static_cast<short>(r.left + 19)};
  if (type.iconID) PlotSmallIcon(ExtendedIcon(type.iconID), &icon);
  MoveTo(left, base);
  DrawString(reinterpret_cast<const unsigned char*>(type.prompt));
  DrawString(reinterpret_cast<const unsigned char*>("\x01["));
  // Space for " and" is set aside on the last row too, so parameter texts are cut at the same
  // place on every row.
  const short room = static_cast<short>(r.right - StringWidth(reinterpret_cast<const unsigned char*>("\x01]")) -
                                        StringWidth(reinterpret_cast<const unsigned char*>("\x04 and")));
  Point pen;
  GetPen(&pen);
  DrawEllipsized(PStringToString(d->value), static_cast<short>(std::max<short>(0, room - pen.h)));
  DrawString(reinterpret_cast<const unsigned char*>("\x01]"));
  if (offset < p->acount - 1) DrawString(reinterpret_cast<const unsigned char*>("\x04 and"));
}

// The list's cell drawing procedure. It finds the window through the list's port and the pair
// through the bytes in the cell, and draws nothing if either is not found. Each cell draws only
// its own part of the frame: sides on each row, the top on the pair's first row and the bottom on
// its last.
void DrawPairCell(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t, int16_t, ListHandle lHandle) {
  ActionWindow* w = GetActionsWindow(reinterpret_cast<WindowPtr>(GetListPort(lHandle)));
  if (!w || (lMessage != lDrawMsg && lMessage != lHiliteMsg)) return;
  short pi = 0, first = 0;
  if (!ReadCell(lHandle, lCell, &pi, &first)) return;
  ConditionActionPair* p = PairAt(w, pi);
  if (!p) return;
  const short offset = static_cast<short>(lCell.v - first);
  const short rows = PairRows(p);
  const bool condition = lCell.h == 0;
  Rect frame = *lRect;
  // The condition column stops 11 pixels short of its edge, which leaves a gap for the arrow
  // between the two frames.
  frame.right = static_cast<short>(lRect->right - (condition ? 11 : 2));
  Rect inside = frame;
  // The inverted area stays inside the frame lines. Between two rows of a pair there is no line,
  // so the highlight runs through to the next row.
  InsetRect(&inside, 1, 0);
  if (offset == 0) inside.top = static_cast<short>(inside.top + 1);
  if (offset == rows - 1) inside.bottom = static_cast<short>(inside.bottom - 1);
  // A highlight change inverts the same area that a selected cell inverts after drawing, so the
  // two cancel out without a redraw. Both have to use the same rectangle.
  if (lMessage == lHiliteMsg) {
    InvertRect(&inside);
    return;
  }
  EraseRect(lRect);
  TextFont(kCellFont);
  TextSize(kCellFontSize);
  if (condition)
    DrawConditionCell(p, offset, *lRect);
  else
    DrawActionCell(p, offset, *lRect);
  TextFont(0);
  TextSize(0);
  // The pair's frame in this column.
  MoveTo(frame.left, frame.top);
  LineTo(frame.left, static_cast<short>(frame.bottom - 1));
  MoveTo(static_cast<short>(frame.right - 1), frame.top);
  LineTo(static_cast<short>(frame.right - 1), static_cast<short>(frame.bottom - 1));
  if (offset == 0) {
    MoveTo(frame.left, frame.top);
    LineTo(static_cast<short>(frame.right - 1), frame.top);
  }
  if (offset == rows - 1) {
    MoveTo(frame.left, static_cast<short>(frame.bottom - 1));
    LineTo(static_cast<short>(frame.right - 1), static_cast<short>(frame.bottom - 1));
  }
  // The arrow belongs to the pair's middle row, rounded up the list: row 0 of one or two, row 1 of
  // three or four.
  if (condition && offset == (rows - 1) / 2) {
    Rect arrow{static_cast<short>(lRect->top + 3), static_cast<short>(lRect->right - 8),
               static_cast<short>(lRect->top + 19), static_cast<short>(lRect->right + 8)};
    PlotSmallIcon(ExtendedIcon(kPairArrowIcon), &arrow);
  }
  if (lSelect) InvertRect(&inside);
}

void Redraw(ActionWindow* w) {
  PortSwitch port(w->wind);
  Rect all = w->wind->portRect;
  BeginWindowRedraw(&all, 1);
  EraseRect(&all);
  DrawDialog(w->wind);
  EndWindowRedraw(1);
}

// Item 4's drawing: the New pull-down, the grow box and the until pop-ups.
void DrawNewAndUntil(DialogPtr dial, int16_t which) {
  ActionWindow* w = GetActionsWindow(dial);
  DrawPullDownItem(dial, which, "New");
  if (!w) return;
  DrawGrowIcon(dial);
  Rect r{};
  GetDItemRect(dial, kCaUntil, &r);
  // The Dialog Manager hides an item by pushing it 16384 pixels to the right, so a left edge under
  // 8192 means the item is showing. One at 100 would be at 16484 while hidden and is not drawn.
  if (r.left < 8192 && w->c1menu) DrawPopUpMenu(dial, w->c1menu, kCaUntil, w->curC1menu);
  GetDItemRect(dial, kCaUntilEvent, &r);
  if (r.left < 8192) {
    if (w->c2menu && w->curC2menu > 0)
      DrawPopUpMenu(dial, w->c2menu, kCaUntilEvent, w->curC2menu);
    else
      EraseRect(&r);
  }
}

// Item 7's drawing: the status pair. Its own item, since item 4 is hidden
// while the selected pair's action list is not literal.
void DrawStatusPairItem(DialogPtr dial, int16_t) {
  ActionWindow* w = GetActionsWindow(dial);
  if (w && statusMenu) DrawStatusMenuPair(dial, kCaStatusLeft, kCaStatusRight, w->curSettingMenu);
}

void ShowUntilItems(ActionWindow* w, bool show) {
  for (short item : {kCaUntil, kCaUntilEvent, kCaUntilLabel, kCaInstances, kCaInstancesLabel})
    VisDItem(w->wind, item, show ? 1 : 0);
}

// Matches the call's "ActiveUntil" value to the until menus.
void MatchUntil(ActionWindow* w, const std::string& until) {
  // The fixed words give items 1 to 3, so FORCE_ONE becomes 2. TRIAL_END selects the "end of"
  // item, and in an event window the trial end in the second menu as well. Another value is looked
  // up among the event names; if none matches, both choices stay 0 and no item is current.
  w->curC1menu = 0;
  w->curC2menu = 0;
  for (short i = 0; i < 3; i++)
    if (until == kCancelVals[i]) w->curC1menu = static_cast<short>(i + 1);
  if (w->curC1menu) return;
  if (until == kTrialEnd) {
    w->curC1menu = C_END_OF;
    w->curC2menu = w->trial ? 0 : C_TRIAL_END;
    return;
  }
  if (w->trial || !w->c2menu) return;
  for (short i = 2; i <= CountMenuItems(w->c2menu); i++) {
    Str255 text;
    GetMenuItemText(w->c2menu, i, text);
    if (stricmp_2(PStringToString(text).c_str(), until.c_str()) == 0) {
      w->curC1menu = C_END_OF;
      w->curC2menu = i;
      return;
    }
  }
}

// Returns the attribute's first token, or the fallback when the attribute is absent or empty. An
// absent attribute has nothing to mark, so the call itself is marked, and adding the attribute
// later is still noticed.
std::string AttribToken(EntryRef* call, const char* name, const char* fallback, VersionMarker** vm) {
  EntryRef* attr = LocateAttrib(call, name);
  if (!attr) {
    DoAppendOneVersion(vm, call);
    return fallback;
  }
  DoAppendOneVersion(vm, attr);
  const char* tok = CountTokens(attr) > 0 ? GetATokWithInfoAndVersions(attr, 0, nullptr, vm) : nullptr;
  return tok && *tok ? tok : fallback;
}

// Makes a call the one shown below the list. The edit reference is a share of its own, because the
// pair records holding d->ref may be rebuilt while the call is on show. A call without these
// attributes shows "1" for Instances and "NONE" for until.
void ShowCall(ActionWindow* w, short row, ActionDesc* d) {
  ReleaseEdit(w);
  w->instfor = row;
  w->editRef = d->ref;
  UntrashRef(w->editRef);
  const std::string inst = AttribToken(d->ref, "Instances", "1", &w->instvm);
  const std::string until = AttribToken(d->ref, "ActiveUntil", "NONE", &w->instvm);
  Str255 p;
  CopyCStringToPascal(inst.c_str(), p);
  SetDItemText(w->wind, kCaInstances, p);
  MatchUntil(w, until);
}

void WriteInstances(ActionWindow* w) {
  if (!w->instEdit) return;
  // Cleared before the checks, so text waiting for a call that has since gone is given up and not
  // tried again at each idle pass.
  w->instEdit = 0;
  if (!w->editRef || !ValidRef(w->editRef)) return;
  Str255 p;
  GetDItemText(w->wind, kCaInstances, p);
  std::string text = PStringToString(p);
  EntryRef* attr = LocateOrCreateAttrib(w->editRef, "Instances");
  if (attr) SetOrAddATok(attr, 0, text.data());
}

// Runs one of the two until pop-ups and writes the choice to the call's "ActiveUntil". Nothing
// happens without a shown call, or on the event pop-up while it is blank. The choice may come from
// the second menu even when the first was clicked, so the returned menu ID, not the clicked item,
// decides how it is read.
void DoCancelWithClick(ActionWindow* w, short item) {
  if (!w->editRef || !w->c1menu) return;
  if (item == kCaUntilEvent && (!w->c2menu || w->curC2menu <= 0)) return;
  MenuHandle menu = item == kCaUntil ? w->c1menu : w->c2menu;
  const short current = item == kCaUntil ? w->curC1menu : w->curC2menu;
  // Inserting with -1 puts a menu among the pop-ups and submenus without a title in the menu bar.
  // Both are taken out again right after the click, because other windows' copies carry the same
  // IDs.
  InsertMenu(w->c1menu, -1);
  if (w->c2menu) InsertMenu(w->c2menu, -1);
  const SInt32 choice = ClickPopUpMenu(w->wind, menu, item, -2, current);
  DeleteMenu(GetMenuID(w->c1menu));
  if (w->c2menu) DeleteMenu(GetMenuID(w->c2menu));
  // The choice has the menu's ID in its high word and the item in its low word: 0x00C80002 is item
  // 2 of menu 200. Zero means nothing was chosen.
  const short menuID = static_cast<short>(choice >> 16);
  const short chosen = static_cast<short>(choice & 0xFFFF);
  if (!choice) return;
  std::string value;
  if (menuID == w->c1ID) {
    if (chosen == w->curC1menu && item == kCaUntil) return;
    w->curC1menu = chosen;
    // Choosing "end of" itself, without an event, stands for the end of the trial, so the second
    // pop-up is set to match the TRIAL_END written below.
    w->curC2menu = (chosen == C_END_OF && !w->trial) ? C_TRIAL_END : 0;
    value = chosen <= 3 ? kCancelVals[chosen - 1] : kTrialEnd;
  } else {
    if (chosen == w->curC2menu) return;
    w->curC1menu = C_END_OF;
    w->curC2menu = chosen;
    Str255 text;
    GetMenuItemText(w->c2menu, chosen, text);
    value = chosen == C_TRIAL_END ? kTrialEnd : PStringToString(text);
  }
  StartScriptUndoable(w->wind, "Until");
  if (EntryRef* attr = LocateOrCreateAttrib(w->editRef, "ActiveUntil")) SetOrAddATok(attr, 0, value.data());
  EndScriptUndoable();
  Redraw(w);
}

// Moves one call from `source`'s list to `target`'s at `at` (its end when beyond).
void MoveCall(ConditionActionPair* source, short from, ConditionActionPair* target, short at) {
  // The call is described before its token is removed, since it is rebuilt in the target from that
  // name and those texts.
  ActionDesc* d = ActionOf(source, from);
  if (!d) return;
  const ActionScrapData call = DescribeActionCall(d->ref);
  KillATok(source->aref, from, 1);
  SInt16 count = CountTokens(target->aref);
  // The count is taken after the removal, so within one list the position refers to the shortened
  // list. Moving A to 2 in A, B, C leaves B, C, and 2 is its end, which gives B, C, A. Moving A to
  // 1 gives B, A, C.
  if (at > count) at = count;
  if (at >= count) {
    AppendActionCall(target->aref, call.name.c_str(), call.params);
    return;
  }
  // Before the end, the same steps as in AppendActionCall are done at the given position: a
  // placeholder token, the inline entry in its place, then the parameters through a reference to
  // it.
  char placeholder[] = "x";
  AddATok(target->aref, at, 1, placeholder);
  std::string name = call.name;
  SetInlineEntry(target->aref, at, name.data());
  const SInt16 saved = callByValueInline;
  callByValueInline = 1;
  EntryRef* made = GetAReferenceWithInfoAndVersions(target->aref, at, nullptr, nullptr);
  callByValueInline = saved;
  if (!made || call.params.empty()) return;
  ZYMList texts = InitZYMList(0, Cstring, 4);
  for (const std::string& p : call.params) AddToZYMList(texts, p.c_str(), 0);
  SetAllExpressions(made, texts);
  KillList(texts);
}

std::vector<std::string> AllExpressions(EntryRef* ref) {
  std::vector<std::string> out;
  ZYMList list = InitZYMList(0, Cstring, 8);
  if (!list) return out;
  GetAllExpressions(ref, list);
  for (SInt16 i = 0; i < list->count; i++) out.emplace_back(static_cast<char*>(GetFromList(list, i)));
  KillList(list);
  return out;
}

// Rewrites the attribute's expressions in one edit, so a removed token
// never takes the entry it names with it.
void SetExpressions(EntryRef* ref, const std::vector<std::string>& exprs) {
  ZYMList list = InitZYMList(0, Cstring, 8);
  if (!list) return;
  for (const std::string& e : exprs) AddToZYMList(list, e.c_str(), 0);
  SetAllExpressions(ref, list);
  KillList(list);
}

void MoveTriple(ActionWindow* w, ConditionActionPair* source, ConditionActionPair* target) {
  std::vector<std::string> exprs = AllExpressions(w->ref);
  const size_t from = static_cast<size_t>(source->startPos);
  // startPos dates from the last read. If fewer than three expressions are left from there on,
  // nothing is moved.
  if (from + 3 > exprs.size()) return;
  std::vector<std::string> triple(exprs.begin() + static_cast<long>(from), exprs.begin() + static_cast<long>(from + 3));
  exprs.erase(exprs.begin() + static_cast<long>(from), exprs.begin() + static_cast<long>(from + 3));
  // The target's position is counted in the list without the moved triple.
  const size_t to = std::min(static_cast<size_t>(target->startPos), exprs.size());
  // With A, B, C at 0, 3 and 6, dropping A on B inserts at 3 of the remaining B, C and gives B, A,
  // C. Dropping C on A inserts at 0 and gives C, A, B. A pair moved down thus lands after its
  // target, and one moved up before it.
  exprs.insert(exprs.begin() + static_cast<long>(to), triple.begin(), triple.end());
  SetExpressions(w->ref, exprs);
}

// LGetSelect moves c to the next selected cell at or after it, so c has to be stepped on after
// each find or the loop would not end. After column 1 of row 0 comes column 0 of row 1.
std::vector<Cell> SelectedCells(ActionWindow* w) {
  std::vector<Cell> cells;
  Cell c{0, 0};
  while (w->list && LGetSelect(true, &c, w->list)) {
    cells.push_back(c);
    if (++c.h >= (**w->list).dataBounds.right) {
      c.h = 0;
      c.v++;
    }
  }
  return cells;
}

void RemoveSelectedPair(ActionWindow* w) {
  std::vector<short> starts;
  for (const Cell& c : SelectedCells(w)) {
    short off = 0;
    ConditionActionPair* p = GetPair(w, c.v, &off);
    // Cells of one pair share a startPos, so a pair with several selected rows is removed only
    // once.
    if (p && std::find(starts.begin(), starts.end(), p->startPos) == starts.end()) starts.push_back(p->startPos);
  }
  if (starts.empty()) return;
  std::vector<std::string> exprs = AllExpressions(w->ref);
  // Later triples first, so the earlier positions hold.
  std::sort(starts.rbegin(), starts.rend());
  for (short s : starts)
    if (static_cast<size_t>(s) + 3 <= exprs.size())
      exprs.erase(exprs.begin() + s, exprs.begin() + s + 3);
  SetExpressions(w->ref, exprs);
}

void SetEditNewText(const char* text) {
  if (MenuHandle edit = GetMenuHandle(kEditMenu)) {
    Str255 p;
    CopyCStringToPascal(text, p);
    SetMenuItemText(edit, EditNewItem, p);
  }
}

// Follows a new window size: items below the list move down, those along
// the top right, the list grows with its columns at half its width.
void ResizeActionWindow(ActionWindow* w) {
  // The items kCaBottom and kCaRight serve as marks of the size last laid out. Their distance from
  // the window's edges is the change to apply: a mark at 300 in a window now 340 high gives 40.
  // They are moved along with the rest, so a second call finds no difference and returns.
  WindowPtr wind = w->wind;
  Rect bottom{}, right{};
  GetDItemRect(wind, kCaBottom, &bottom);
  GetDItemRect(wind, kCaRight, &right);
  const short dy = static_cast<short>(wind->portRect.bottom - bottom.bottom);
  const short dx = static_cast<short>(wind->portRect.right - right.right);
  if (!dx && !dy) return;
  for (short item : {kCaOpen, kCaDefault, kCaStatusLeft, kCaStatusLabel, kCaStatusRight, kCaUntil, kCaUntilEvent,
                     kCaUntilLabel, kCaInstances, kCaInstancesLabel})
    OffsetDItem(wind, item, 0, dy, 0);
  for (short item : {kCaDivider, kCaNew}) OffsetDItem(wind, item, static_cast<short>(dx / 2), 0, 0);
  OffsetDItem(wind, kCaNewPair, dx, 0, 0);
  OffsetDItem(wind, kCaBottom, 0, dy, 0);
  OffsetDItem(wind, kCaRight, dx, 0, 0);
  Rect box{};
  GetDItemRect(wind, kCaList, &box);
  box.right = static_cast<short>(box.right + dx);
  box.bottom = static_cast<short>(box.bottom + dy);
  SetDItemRect(wind, kCaList, &box);
  // The scroll bar's strip is not part of the columns: with 400 pixels left beside it, each column
  // gets 200.
  const short width = static_cast<short>(box.right - box.left - kListScrollStrip);
  LSize(width, static_cast<short>(box.bottom - box.top), w->list);
  LCellSize(Point{kRowHeight, static_cast<short>(width / 2)}, w->list);
}

// The description a side's value editor gets: a condition, or the whole
// action list.
void SideDescription(bool condition, AttribItemDef* def) {
  FillInAttribDef(def, condition ? BuilderString(_str_CONDITIONS) : "Action List", BuilderString(_str_ACTION),
                  nullptr);
}

// Runs the value editor of one side of a pair as the step "Change", kept
// only when the editor says it changed something.
void EditSide(ActionWindow* w, ConditionActionPair* p, bool condition) {
  EntryRef* side = condition ? p->cref : p->aref;
  // An extra share keeps the side's entry while the editor runs, since the pair it came from may
  // be freed by a re-read in the meantime.
  UntrashRef(side);
  AttribItemDef def;
  SideDescription(condition, &def);
  StartScriptUndoable(w->wind, "Change");
  const short result = ChangeAttributeValue(GetHierarchyBase(w->ref), side, &def, nullptr, 0, nullptr, nullptr);
  if (result > 0)
    EndScriptUndoable();
  else
    CancelScriptUndoable();
  TrashRef(side);
}

}  // namespace

ActionWindow* GetActionsWindow(WindowPtr wind) {
  // The refcon is read only for windows in the list; in another window it would hold something
  // else.
  if (!wind || std::find(openWindows.begin(), openWindows.end(), wind) == openWindows.end()) return nullptr;
  return reinterpret_cast<ActionWindow*>(GetWRefCon(wind));
}

ConditionActionPair* GetPair(ActionWindow* w, short row, short* offset) {
  if (!w->list) return nullptr;
  const short rows = (**w->list).dataBounds.bottom;
  if (rows <= 0) return nullptr;
  // A row past the end counts as the last one, with the offset worked out from that row: row 5 of
  // a five-row list is read as row 4. MoveActionCell relies on this for a drop below the list.
  if (row >= rows) row = static_cast<short>(rows - 1);
  short pi = 0, first = 0;
  if (!ReadCell(w->list, Cell{row, 0}, &pi, &first)) return nullptr;
  if (offset) *offset = static_cast<short>(row - first);
  return PairAt(w, pi);
}

// Rebuilds everything taken from the script: version markers, until menus, pair records and list
// rows. The shown call is released too, and waiting Instances text goes with it. Returns 0 when
// the user refused to cut a damaged attribute; a caller must then close the window, and 1 means
// the rows are current.
short ReadActionsData(ActionWindow* w, short draw) {
  ReleaseVersionMarkers(&w->vm);
  if (w->c2menu) DisposeMenu(w->c2menu);
  w->c2menu = nullptr;
  ReleaseEdit(w);
  // The trial menu is shared between windows, so only a private copy is disposed.
  if (w->c1menu && w->c1menu != trialUntilMenu) DisposeMenu(w->c1menu);
  if (w->trial) {
    w->c1menu = trialUntilMenu;
    w->c1ID = kTrialUntilMenuID;
  } else {
    w->c1ID = kEventUntilMenuID;
    w->c1menu = CopyMenu(eventUntilBase, kEventUntilMenuID);
    w->c2menu = CopyMenu(untilEventsBase, kUntilEventsMenuID);
    const std::vector<std::string> events = GetEventList(w->ref, &w->vm);
    for (const std::string& e : events) MyAppendMenu(w->c2menu, e.c_str(), 0);
    // Without events the separating line would be the last thing in the menu, so it is taken out.
    if (events.empty() && CountMenuItems(w->c2menu) >= C_LINE_HERE) DeleteMenuItem(w->c2menu, C_LINE_HERE);
  }
  DoAppendOneVersion(&w->vm, w->ref);
  FreePairs(w->pairs);
  w->pairs = nullptr;
  bool refused = false;
  w->pairs = ReadElementPairs(w->ref, &w->vm, &refused);
  if (refused) {
    // An empty list instead of null leaves the record in a usable state until the caller closes
    // the window. Deleting 0 rows means all of them to the List Manager.
    w->pairs = InitZYMList(sizeof(ConditionActionPair), structure + LIST_ZERO_NEW, 4);
    LDelRow(0, 0, w->list);
    return 0;
  }
  ListHandle list = w->list;
  // Drawing stays off until all cells are filled, because a new cell has no pair stored yet and
  // could not be drawn properly.
  LSetDrawingMode(false, list);
  short rows = 0;
  for (SInt16 i = 0; i < w->pairs->count; i++) rows = static_cast<short>(rows + PairRows(PairAt(w, i)));
  SetListSize(list, rows, 2);
  EnableListItem(1, -1, list);
  short row = 0;
  for (SInt16 i = 0; i < w->pairs->count; i++) {
    const short n = PairRows(PairAt(w, i));
    for (short k = 0; k < n; k++) {
      // Both columns get the same bytes, so a pair is found from either. For pairs of two and
      // three rows, rows 0 and 1 store first row 0, and rows 2 to 4 store first row 2.
      WriteCell(list, Cell{static_cast<short>(row + k), 0}, i, row);
      WriteCell(list, Cell{static_cast<short>(row + k), 1}, i, row);
    }
    row = static_cast<short>(row + n);
  }
  LSetDrawingMode(true, list);
  if (draw) {
    DoActionVisibles(w);
    Redraw(w);
  }
  return 1;
}

// Fits the items below the list to the selection, and runs after each event and each drawn
// re-read. Open and the status items need a selected cell, New needs a literal action list, and
// the until and Instances items need a selected call.
void DoActionVisibles(ActionWindow* w) {
  Cell c{};
  const bool any = SelectedCell(w, &c);
  EnableDItem(w->wind, kCaOpen, any ? 1 : 0);
  for (short item : {kCaStatusLeft, kCaStatusLabel, kCaStatusRight}) VisDItem(w->wind, item, any ? 1 : 0);
  short offset = 0;
  ConditionActionPair* p = any ? GetPair(w, c.v, &offset) : nullptr;
  VisDItem(w->wind, kCaNew, (p && p->aset == 1) ? 1 : 0);
  if (p) {
    const short status = c.h == 0 ? p->cset : p->aset;
    // The status pair is drawn only when it differs from the one last shown, so repeated calls do
    // not make it flicker.
    if (status != w->curSettingMenu) {
      w->curSettingMenu = status;
      if (statusMenu) {
        PortSwitch port(w->wind);
        DrawStatusMenuPair(w->wind, kCaStatusLeft, kCaStatusRight, status);
      }
    }
  }
  ActionDesc* d = (p && c.h == 1 && p->aset == 1 && offset < p->acount) ? ActionOf(p, offset) : nullptr;
  if (!d) {
    if (w->editRef) ReleaseEdit(w);
    ShowUntilItems(w, false);
    return;
  }
  // The row alone is not enough: after an edit the same row may hold another call, so the entries
  // are compared too. Waiting Instances text is written first, because ShowCall releases the call
  // it belongs to.
  if (w->instfor != c.v || !w->editRef || !ReferenceSameEntry(w->editRef, d->ref)) {
    WriteInstances(w);
    ShowCall(w, c.v, d);
    ShowUntilItems(w, true);
    if (w->trial || !w->c2menu) VisDItem(w->wind, kCaUntilEvent, 0);
    FullSelection(w->wind, kCaInstances);
  }
}

// Opens the window for an attribute and returns -1, or 0 when one is already open, memory or the
// dialog is lacking, or the user refused a damaged attribute. The word for trial in msg decides
// which until menus the window uses for as long as it is open.
short DoActionsDialog(EntryRef* ref, char* msg) {
  if (!ref) return 0;
  if (GetRefWindow(ref, kActionWindowCodeOfPairs, 1)) return 0;
  LoadMenusOnce();
  LoadStatusMenu();
  DialogPtr dial = OpenADialog(kActionsDialogID, 0);
  if (!dial) return 0;
  PortSwitch port(dial);
  EnableDItem(dial, kCaOpen, 0);
  // The record starts zeroed, so ReadActionsData finds null menus, pairs and references and has
  // nothing to release the first time.
  auto* w = reinterpret_cast<ActionWindow*>(NewPtrClear(sizeof(ActionWindow)));
  if (!w) {
    CloseADialog(dial, -1);
    return 0;
  }
  SetWRefCon(dial, reinterpret_cast<intptr_t>(w));
  openWindows.push_back(dial);
  w->ref = ref;
  w->wind = dial;
  w->procs.verify = 42;
  w->procs.autoEdit = 1;
  w->procs.hasLists = 1;
  w->procs.closeWithConfig = 1;
  w->procs.CloseProc = CloseActionsDialog;
  w->procs.EventProc = ActionsEvent;
  w->procs.EditProc = ActionEdit;
  w->procs.ActivateProc = ActionActivate;
  w->procs.NeedTimeProc = ActionsBackground;
  w->procs.ZoomProc = ActionsZoom;
  w->procs.icon = ExtendedIcon(kActionsWindowIcon);
  // Taken before the saved size is read in below, so the smallest size is the template's and not
  // the one the window was left at.
  minWidth = static_cast<short>(dial->portRect.right - dial->portRect.left);
  minHeight = static_cast<short>(dial->portRect.bottom - dial->portRect.top);

  Rect box{};
  GetDItemRect(dial, kCaList, &box);
  const short width = static_cast<short>(box.right - box.left - kListScrollStrip);
  w->list = CreateList(dial, &box, 0, 2, static_cast<short>(width / 2), kRowHeight, DrawPairCell, 0);
  InitListRecord(&w->listRec, w->list, nullptr);
  w->listRec.linear = 0;
  (*w->list)->selFlags = lOnlyOne;
  LinkListInDialog(dial, kCaList, w->list);

  w->active = 1;
  w->curSettingMenu = 1;
  w->curC1menu = 1;
  w->curC2menu = 0;
  w->instfor = -1;
  w->trial = (msg && std::strstr(msg, BuilderString(_str_TRIAL))) ? 1 : 0;
  const short ok = ReadActionsData(w, 0);

  char name[kEntryNameBufferSize] = {0};
  GetEntryName(name, ref);
  std::string title = name;
  if (EntryRef* owner = GetOwnerForReference(ref)) {
    char ownerName[kEntryNameBufferSize] = {0};
    if (GetEntryName(ownerName, owner)) title += std::string(" for ") + ownerName;
  }
  Str255 p;
  CopyCStringToPascal(title.c_str(), p);
  SetWTitle(dial, p);
  SetDialogDefaultItem(dial, kCaDefault);
  SetDItemProc(dial, kCaNew, DrawNewAndUntil);
  SetDItemProc(dial, kCaStatusLeft, DrawStatusPairItem);
  // Saved display data may change the window's size, so the items are laid out after it has been
  // read.
  ReadInDisplayData(dial, ref, "ActionDisplayData", 0, IsDataAttrib(ref) ? 0 : 1);
  ResizeActionWindow(w);
  DoActionVisibles(w);
  SetActiveInDialog(dial, kCaList);
  // Even after a refusal the window goes through the common opening, only hidden.
  // CloseActionsDialog can then undo it all in the usual way, including the share of the reference
  // taken here.
  CommonOpenWindow(dial, ref, kActionWindowCodeOfPairs, ok ? co_UntrashRef : (co_UntrashRef | co_NoShowWindow));
  if (!ok) {
    CloseActionsDialog(dial);
    return 0;
  }
  return -1;
}

// Appends a triple of an empty inline condition, the arrow and an empty inline action list to the
// end of the attribute, whatever is selected. All three go in with one rewrite, so there is no
// moment with half a pair.
void AddConditionActionSet(ActionWindow* w) {
  StartScriptUndoable(w->wind, "New Pair");
  std::vector<std::string> exprs = AllExpressions(w->ref);
  exprs.push_back(std::string(BuilderString(_str_CONDITIONS)) + "[ ]");
  exprs.push_back(kArrow);
  exprs.push_back(std::string(BuilderString(_str_ACTIONS)) + "[ ]");
  SetExpressions(w->ref, exprs);
  EndScriptUndoable();
  ReadActionsData(w, 1);
  RefreshPort();
}

void AddNewAction(ActionWindow* w, short do_pull_down) {
  Cell c{};
  if (!SelectedCell(w, &c)) return;
  ConditionActionPair* p = GetPair(w, c.v, nullptr);
  if (!p || p->aset != 1) return;
  char name[256] = {0};
  if (!GetNewActionName(name, do_pull_down) || !name[0]) return;
  // Looked up again because the pair records may have been rebuilt while the chooser was up, which
  // would leave the first pointer dangling.
  p = GetPair(w, c.v, nullptr);
  if (!p) return;
  StartScriptUndoable(w->wind, "Create");
  AppendActionCall(p->aref, name, {});
  EndScriptUndoable();
  ReadActionsData(w, 1);
}

// Moves what the cell stands for to the row it was dropped before. A call moves only when both
// lists are literal. A condition cell takes its whole triple along, and a drop on its own pair
// changes nothing.
void MoveActionCell(ActionWindow* w, Cell from, short toRow) {
  short so = 0, to = 0;
  ConditionActionPair* source = GetPair(w, from.v, &so);
  ConditionActionPair* target = GetPair(w, toRow, &to);
  if (!source || !target) return;
  // For a drop below the list GetPair answers with the last row, and one more puts the call after
  // it. With five rows and a last pair starting at row 3, the offset is 1 and becomes 2.
  if (toRow >= (**w->list).dataBounds.bottom) to = static_cast<short>(to + 1);
  if (from.h == 1) {
    if (source->aset != 1 || target->aset != 1) return;
    MoveCall(source, so, target, to);
  } else if (source != target) {
    MoveTriple(w, source, target);
  }
  LSetSelect(false, from, w->list);
}

// Opens what is selected. A call in a literal list gets its own attributes window. A condition, or
// a list that is not literal, goes to the value editor as a whole, once per pair and side.
void OpenSelectedCell(ActionWindow* w) {
  std::vector<Cell> cells = SelectedCells(w);
  // The condition column first, each column top down.
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.h < b.h; });
  std::vector<std::pair<short, short>> opened;  // (column, pair) whose side editor ran
  for (const Cell& c : cells) {
    short offset = 0;
    ConditionActionPair* p = GetPair(w, c.v, &offset);
    if (!p) continue;
    const bool literalCalls = c.h == 1 && p->aset == 1;
    if (!literalCalls) {
      // A side is one value, however many rows it takes.
      const std::pair<short, short> key{c.h, p->startPos};
      if (std::find(opened.begin(), opened.end(), key) != opened.end()) continue;
      opened.push_back(key);
      EditSide(w, p, c.h == 0);
      continue;
    }
    ActionDesc* d = ActionOf(p, offset);
    // A call of an unknown type has no description to build a window from and is passed over.
    if (!d || d->id < 0) continue;
    TypeDesc* type = &sbActions[d->id];
    if (type->attribCount <= 0) {
      MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_ACTION_TAKES_NO_PARAMS), ALLOW_OK | OK_DEFAULT,
               nullptr);
      continue;
    }
    OpenActionAttribsWindow(d->ref, type->iconID, type, type->attribCount, nullptr);
  }
}

// Changes the status of the selected side and has the user fill in a value for it. Choosing the
// status it already has only opens the selection, as item Open does.
void DoSettingMenuClick(ActionWindow* w, short item) {
  Cell c{};
  if (!SelectedCell(w, &c) || !statusMenu) return;
  ConditionActionPair* p = GetPair(w, c.v, nullptr);
  if (!p) return;
  const bool condition = c.h == 0;
  const short old = condition ? p->cset : p->aset;
  // The default status means nothing for a condition or an action list.
  DisableMenuItem(statusMenu, sm_default);
  const short status = ClickStatusPair(w->wind, kCaStatusLeft, kCaStatusRight, item == kCaStatusLeft, old);
  EnableMenuItem(statusMenu, sm_default);
  if (!status) return;
  if (status == old) {
    OpenSelectedCell(w);
    return;
  }
  // The window may be closed while the editor runs. Its pointer is kept apart so that the last
  // line can check it before touching the record.
  WindowPtr wind = w->wind;
  // The side outlives a re-read of the pairs while its editor runs.
  EntryRef* side = condition ? p->cref : p->aref;
  UntrashRef(side);
  AttribItemDef def;
  SideDescription(condition, &def);
  StartScriptUndoable(wind, "Change");
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  // Works from the old status, so it comes before InitializeStatus sets the new one. Both are
  // recorded along with the editor's edits.
  CheckNeedRemoveValueLinks(side, old, nullptr);
  InitializeStatus(side, status, -1, "\\", nullptr);
  // The editor's own edits go into the same record, after the status's.
  const short result = ChangeAttributeValue(GetHierarchyBase(w->ref), side, &def, nullptr, 1, nullptr, nullptr);
  StopRememberingChanges(changes);
  // A result of 0 takes back the status change as well as the editor's edits. Only a positive
  // result leaves an undo step behind.
  if (result == 0)
    UndoChanges(changes);
  else
    ForgetChanges(changes);
  if (result > 0)
    EndScriptUndoable();
  else
    CancelScriptUndoable();
  TrashRef(side);
  if (GetActionsWindow(wind) && !ReadActionsData(w, 1)) CloseActionsDialog(wind);
}

// Copies the first selected cell's call, if it lies in a literal list. The clipboard is not
// emptied here; ActionEdit does that before calling.
void CopySelectedActions(ActionWindow* w) {
  Cell c{};
  if (!SelectedCell(w, &c) || c.h != 1) return;
  short offset = 0;
  ConditionActionPair* p = GetPair(w, c.v, &offset);
  if (ActionDesc* d = p && p->aset == 1 ? ActionOf(p, offset) : nullptr) CopyAction(d->ref);
}

// The pasted call goes to the end of the selected pair's list, not next to the selected call. A
// list that is not literal takes none.
void PasteAnAction(ActionWindow* w) {
  Cell c{};
  if (!SelectedCell(w, &c) || c.h != 1) return;
  ConditionActionPair* p = GetPair(w, c.v, nullptr);
  if (p && p->aset == 1) PasteActionInto(p->aref);
}

void RemoveSelectedActions(ActionWindow* w) {
  std::vector<std::pair<EntryRef*, short>> removed;
  for (const Cell& c : SelectedCells(w)) {
    if (c.h != 1) continue;
    short offset = 0;
    ConditionActionPair* p = GetPair(w, c.v, &offset);
    if (!p || p->aset != 1 || offset >= p->acount) continue;
    short before = 0;
    // Offsets date from the last read, so earlier removals from the same list have to be
    // subtracted. Removing 0 and 2 from A, B, C takes A first; C then stands at 2 - 1 = 1.
    for (auto& r : removed) before = static_cast<short>(before + (r.first == p->aref && r.second < offset ? 1 : 0));
    KillATok(p->aref, static_cast<SInt16>(offset - before), 1);
    removed.emplace_back(p->aref, offset);
  }
}

short ActionsEvent(WindowPtr wind, EventRecord* event) {
  ActionWindow* w = GetActionsWindow(wind);
  if (!w) return 1;
  PortSwitch port(wind);
  int16_t item = 0;
  if (!SuperKeyFilter(wind, event, &item)) item = 0;
  // The filter may have run something that closed the window and freed its record, so w is checked
  // before it is used again.
  if (!GetActionsWindow(wind)) return 1;
  // Writes waiting Instances text as soon as another item is hit or the focus has left the field,
  // before the hit can change the selection.
  if (w->instEdit && item && (item != kCaInstances || GetActiveInDialog(wind) != kCaInstances)) WriteInstances(w);
  switch (item) {
    case kCaOpen: OpenSelectedCell(w); break;
    case kCaList:
      if (w->listRec.hitFlag & kListHitMoved) {
        MoveActionCell(w, Cell{w->listRec.itemMoved, 0}, w->listRec.toBefore);
      } else if (w->listRec.hitFlag & kListHitOpened) {
        OpenSelectedCell(w);
      }
      // Cleared once handled, so the next hit on the list does not repeat this move or opening.
      w->listRec.hitFlag = 0;
      break;
    case kCaNew: AddNewAction(w, 1); break;
    case kCaStatusLeft:
    case kCaStatusRight: DoSettingMenuClick(w, item); break;
    case kCaNewPair: AddConditionActionSet(w); break;
    case kCaUntil:
    case kCaUntilEvent: DoCancelWithClick(w, item); break;
    // Each keystroke sets the mark anew, so the text is written only after typing has stopped for
    // a while.
    case kCaInstances: w->instEdit = KeystrokeMark(); break;
    default: break;
  }
  if (GetActionsWindow(wind)) DoActionVisibles(w);
  return 1;
}

void ActionEdit(WindowPtr wind, short code, intptr_t data) {
  ActionWindow* w = GetActionsWindow(wind);
  if (!w) return;
  Cell c{};
  const bool any = SelectedCell(w, &c);
  const bool actionColumn = any && c.h == 1;
  switch (code) {
    case edit_Changed:
      if (GetActiveInDialog(wind) == kCaInstances) w->instEdit = KeystrokeMark();
      break;
    case edit_Copy:
      // CopyAction only adds its flavor, so the old contents have to be cleared first.
      BuilderZeroScrap();
      CopySelectedActions(w);
      break;
    case edit_Cut:
      BuilderZeroScrap();
      CopySelectedActions(w);
      [[fallthrough]];
    case edit_Clear:
      if (!any) break;
      StartScriptUndoable(wind, "Clear");
      // The column decides how much goes: a cell on the right removes its call, a cell on the left
      // the whole triple.
      if (actionColumn)
        RemoveSelectedActions(w);
      else
        RemoveSelectedPair(w);
      EndScriptUndoable();
      EnableDItem(wind, kCaOpen, 0);
      break;
    case edit_Paste: PasteAnAction(w); break;
    case edit_Duplicate:
      // Duplicating runs through the clipboard, so it replaces what was there, and the copy lands
      // at the end of the list.
      BuilderZeroScrap();
      CopySelectedActions(w);
      PasteAnAction(w);
      break;
    case edit_Undo: DoScriptUndo(wind); break;
    case edit_New:
      if (actionColumn)
        AddNewAction(w, 0);
      else
        AddConditionActionSet(w);
      break;
    case edit_EnableItems:
    case edit_Null: {
      // For these two codes data holds the Edit menu's handle; without one there is nothing to
      // set.
      auto edit = reinterpret_cast<MenuHandle>(data);
      if (!edit) break;
      auto set = [&](short item, bool on) { on ? EnableMenuItem(edit, item) : DisableMenuItem(edit, item); };
      unsigned char undo[256] = {0};
      set(EditUndoItem, CanScriptUndo(wind, undo) != 0);
      set(EditCutItem, actionColumn);
      set(EditCopyItem, actionColumn);
      set(EditDuplicateItem, actionColumn);
      set(EditPasteItem, actionColumn && ClipboardHasAction());
      set(EditClearItem, any);
      set(EditSelectAll, false);
      set(EditNewItem, true);
      set(EditImportItem, false);
      // Names what edit_New would do for the current selection: a call when an action cell is
      // selected, otherwise a pair.
      SetEditNewText(actionColumn ? "New Action" : "New Pair");
      break;
    }
    default: break;
  }
}

// Waiting Instances text is written both on activating and on deactivating. When the window goes
// to the back, the Edit menu's New item gets its general text again and the undo that belonged to
// this window is forgotten.
void ActionActivate(WindowPtr wind, short on) {
  ActionWindow* w = GetActionsWindow(wind);
  if (!w) return;
  WriteInstances(w);
  w->active = on;
  ActivateDialog(wind, on);
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (on) {
    if (edit) DisableMenuItem(edit, EditImportItem);
    return;
  }
  if (edit) SetMenuItemText(edit, EditNewItem, BuildNewOrGetMenuItem(1, BuilderString(_str_OBJECT)));
  if (CanScriptUndo(wind, nullptr) || CanTextUndo(wind, nullptr)) ForgetOldUndo();
}

// The idle pass, which keeps the window in step with the script. It goes from the widest change to
// the narrowest: a deleted attribute closes the window, a changed pair or call has everything read
// again, and a change to the shown call alone refreshes only the items below the list. It returns
// after a re-read, since the markers it would compare next are new.
void ActionsBackground(WindowPtr wind) {
  ActionWindow* w = GetActionsWindow(wind);
  if (!w || ScriptReadSuspended) return;
  if (!ObjectStillHere(w->ref)) {
    CloseActionsDialog(wind);
    return;
  }
  // Both marks are the second plus one, so their difference is the time passed. Text typed in
  // second 10 has mark 11; in second 13 the difference is 3 and it still waits, in second 14 it is
  // 4 and the text is written.
  if (w->instEdit && KeystrokeMark() - w->instEdit > kInstancesPause) WriteInstances(w);
  if (!SameVersions(w->vm)) {
    if (!ReadActionsData(w, 1)) CloseActionsDialog(wind);
    return;
  }
  bool changed = false;
  for (SInt16 i = 0; w->pairs && i < w->pairs->count; i++) {
    ConditionActionPair* p = PairAt(w, i);
    if (ConditionDesc* d = ConditionOf(p)) changed |= !SameVersions(d->vm);
    for (SInt16 a = 0; p->actions && a < p->actions->count; a++)
      changed |= !SameVersions(static_cast<ActionDesc*>(GetFromList(p->actions, a))->vm);
  }
  if (changed) {
    if (!ReadActionsData(w, 1)) CloseActionsDialog(wind);
    return;
  }
  if (w->instvm && !SameVersions(w->instvm)) {
    // With the shown call released, DoActionVisibles sees none loaded and reads its values again.
    ReleaseEdit(w);
    DoActionVisibles(w);
    Redraw(w);
  }
}

void ActionsZoom(WindowPtr wind, short part, Point where) {
  ActionWindow* w = GetActionsWindow(wind);
  if (!w) return;
  PortSwitch port(wind);
  if (part == inZoomIn || part == inZoomOut) {
    EraseRect(&wind->portRect);
    ZoomWindow(wind, part, false);
  } else if (part == 0) {
    // GrowWindow reads this rectangle as limits, not as a place: top and left are the smallest
    // height and width, bottom and right the largest.
    const Rect limits{minHeight, minWidth, 32767, 32767};
    const SInt32 size = GrowWindow(wind, where, &limits);
    // The result has the new height in its high word and the width in its low word; 0 means the
    // size did not change.
    if (size) SizeWindow(wind, static_cast<short>(size & 0xFFFF), static_cast<short>(size >> 16), true);
  }
  ResizeActionWindow(w);
  Redraw(w);
}

// Writes what is still waiting, then takes the window apart. The order matters: Instances and the
// display data are saved while the items still exist, and the common close comes last because it
// frees the record. A window already closed returns 1 at once, so a second call does nothing.
short CloseActionsDialog(WindowPtr wind) {
  ActionWindow* w = GetActionsWindow(wind);
  if (!w) return 1;
  WriteInstances(w);
  if (w->ref && ValidRef(w->ref)) WriteOutDisplayData(wind, w->ref, "ActionDisplayData", 0, IsDataAttrib(w->ref) ? 0 : 1);
  // Taken off the list before anything is freed, so a draw or event arriving during the rest finds
  // no record instead of a half-freed one.
  std::erase(openWindows, wind);
  FreePairs(w->pairs);
  w->pairs = nullptr;
  if (w->list) {
    // The dialog's link to the list goes before the list itself, so the dialog is not left
    // pointing at a disposed one.
    RemoveListLink(w->list);
    LDispose(w->list);
    w->list = nullptr;
  }
  ReleaseVersionMarkers(&w->vm);
  if (w->c2menu) DisposeMenu(w->c2menu);
  if (w->c1menu && w->c1menu != trialUntilMenu) DisposeMenu(w->c1menu);
  ReleaseEdit(w);
  RemoveWindowFromAsyncList(wind);
  CommonCloseWindow(wind, w->ref, cc_TrashRef | cc_FreeData);
  return 1;
}
