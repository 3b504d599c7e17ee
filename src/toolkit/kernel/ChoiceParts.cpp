// What the choice kinds share: their names read into lists, one-token values
// padded with "NULL", the column or row of controls of buttons and check
// boxes, "EnableParts" over controls and the message of missing names.
#include "toolkit/kernel/ChoiceParts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/kernel/KernalAttributes.h"

namespace {

// Attribute texts become a ZYMList here, the list labels the controls, and a choice goes back into
// the script as one token. MakeControlItems works on the template before the dialog exists and
// leaves the item numbers in itemIds. EnableChoiceControls later applies to those numbers on the
// live dialog and passes on the part's version markers, which FreeChoiceVersions releases.
constexpr const char* kChoiceHeader = "Dialog";
constexpr unsigned short kOKOnly = ALLOW_OK | OK_DEFAULT;
constexpr const char* kPadToken = "NULL";
constexpr SInt16 kControlsLeft = 30;
constexpr SInt16 kControlsWidth = 296;
constexpr SInt16 kControlHeight = 16;
constexpr SInt16 kStep = 24;
constexpr SInt16 kCompactStep = 18;
constexpr SInt16 kButtonsGap = 3;  // above a group of radio buttons

}  // namespace

ZYMList ReadChoiceNames(EntryRef* read, const char* name) {
  EntryRef* attrib = KernalAttrib(read, name);
  if (!attrib) return nullptr;
  ZYMList names = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 8);
  if (!names) return nullptr;
  SInt16 count = 0;
  TokenValue* values = GetToksWithVersions(attrib, &count, nullptr);
  for (SInt16 i = 0; values && i < count; ++i) {
    char text[256];
    // A token without a string is stored as "", so list index i stays equal to token i.
    nstrcpy(text, values[i].result.string ? values[i].result.string : "", sizeof text);
    if (AddToZYMList(names, text, 0) < 0) break;
  }
  if (values) FreeToks(values, count);
  return names;
}

SInt16 IndexOfChoice(ZYMList names, const char* text) {
  if (!names || !text) return -1;
  // The search runs from the front, so a repeated name answers with its lowest index.
  for (SInt16 i = 0; i < names->count; ++i)
    if (std::strcmp(static_cast<const char*>(GetFromList(names, i)), text) == 0) return i;
  return -1;
}

const char* ChoiceAt(ZYMList names, SInt16 i) {
  // The -1 of IndexOfChoice ends here too and gives "".
  if (!names || i < 0 || i >= names->count) return "";
  return static_cast<const char*>(GetFromList(names, i));
}

void WriteChoiceToken(EntryRef* entry, SInt16 position, const char* text) {
  if (!entry || position < 0) return;
  char pad[8];
  std::strcpy(pad, kPadToken);
  // With one token present and position 3, tokens 1 and 2 end up "NULL" and token 3 gets the text.
  FillToksUpTo(entry, position, pad);
  std::string copy = text ? text : "";
  SetOrAddATok(entry, position, copy.data());
}

SInt16 MissingChoiceNames(const char* message) {
  MsgPrint(kChoiceHeader, 0, message, kOKOnly, LogFP);
  return 0;
}

SInt16 MakeControlItems(ItemSet* set, KernalTemplate* dial, SInt16 itemType, ZYMList names) {
  const SInt16 n = names ? names->count : 0;
  set->itemCount = n;
  // At least one element is asked for, so null means short memory and not a part without names.
  set->itemIds = static_cast<SInt16*>(ExpMalloc(static_cast<SInt32>(sizeof(SInt16)) * std::max<SInt16>(n, 1)));
  if (!set->itemIds) return 0;
  GetIdList(set, dial);
  EntryRef* prompts = KernalAttrib(set->read, "Prompts");
  const SInt16 step = KernalFlag(set->read, "Compact") ? kCompactStep : kStep;
  char direction[256] = "";
  const bool row = KernalAttribText(set->read, "Direction", 0, direction, sizeof direction) &&
                   (direction[0] == 'h' || direction[0] == 'H');

  SInt16 left = kControlsLeft, top = 0, width = kControlsWidth;
  // The first control alone decides: if it sits on a template item, the whole part counts as not
  // laid out.
  const bool laidOut = n == 0 || set->itemIds[0] == 0;
  if (laidOut) {
    if (itemType == ctrlItem + radCtrl) ExtendDialog(dial, kButtonsGap);
    // A row needs the height of one step; a column of three needs 72 pixels, or 54 when compact.
    GetPlacementSpecs(dial, set->read, &left, &top, &width, static_cast<SInt16>(row ? step : n * step));
  }
  // Whole pixels only: a width of 296 shared by three gives 98 each, with 2 left over at the
  // right.
  const SInt16 itemWidth = row && n > 0 ? static_cast<SInt16>(width / n) : width;

  bool made = false;
  for (SInt16 i = 0; i < n; ++i) {
    // This control uses a template item. In a laid-out column its place stays empty, because y is
    // counted from i.
    if (set->itemIds[i] != 0) continue;
    SInt16 y = top, x = left;
    if (!laidOut) {
      // A part on template items is not laid out: what it still makes
      // goes below everything, one at a time.
      y = ExtendDialog(dial, step);
    } else if (row) {
      x = static_cast<SInt16>(left + i * itemWidth);
    } else {
      y = static_cast<SInt16>(top + i * step);
    }
    const Rect box{y, x, static_cast<SInt16>(y + kControlHeight), static_cast<SInt16>(x + itemWidth)};
    char text[256];
    // A prompt changes only the label; the entry in `names` stays as it is.
    if (!prompts || !KernalTokenText(prompts, i, text, sizeof text)) nstrcpy(text, ChoiceAt(names, i), sizeof text);
    const SInt16 id = AppendDItem(dial, itemType, box, text);
    if (!id) return 0;
    set->itemIds[i] = id;
    if (!made) saveLastVerticalPos = y;
    saveLastHorizontalPos = box.right;
    made = true;
  }
  return 1;
}

void EnableChoiceControls(ItemSet* set, DialogPtr dial) {
  EntryRef* enable = KernalAttrib(set->read, "EnableParts", &set->vm);
  if (!enable) return;
  SInt16 flags = 0;
  TokenValue* on = GetToksWithVersions(enable, &flags, &set->vm);
  // The shorter count rules: with three flags for five controls, the last two keep their state.
  for (SInt16 i = 0; on && i < std::min(flags, set->itemCount); ++i)
    EnableDItem(dial, set->itemIds[i], KernalTokenFlag(on[i].result.string) ? 1 : 0);
  if (on) FreeToks(on, flags);
}

void FreeChoiceVersions(ItemSet* set) {
  if (set->vm) FreeVersionMarkers(set->vm);
  // Cleared so that a second call finds nothing to free.
  set->vm = nullptr;
}

void KillChoiceList(ZYMList* list) {
  if (*list) KillList(*list);
  *list = nullptr;
}
