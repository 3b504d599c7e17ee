// The file factor window: opening, reading the factor (the old list-file
// form converted, the fields sorted by column, the file name taken out of
// "ListFile"), the fields list, events, the Edit menu, activation, the
// idle re-read, closing, layout, the name commit, choosing and opening the
// list file, a new factor's attributes and the field operations.
#include "builder_factors/factor/FileFactorWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/EditCut.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/factor/FactorEditing.h"
#include "builder_factors/factor/FactorTokens.h"
#include "builder_factors/factor/FactorWindow.h"
#include "builder_factors/factor/FactorWindowFrame.h"
#include "builder_factors/factor/ReadRepairs.h"
#include "builder_factors/factorlist/FactorNaming.h"
#include "builder_factors/forms/FormTokens.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/files/FileRec.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/StringConstants.h"
#include "platform/clipboard/Scrap.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/system/Beep.h"
#include "foundations/messages/Messages.h"
#include "platform/menus/MenuBar.h"
#include "platform/menus/Menu.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/DateTime.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using factor_window::ExpressionText;
using factor_window::WriteExpression;

// Height of a list cell, used both when the list is created and when FieldsListProc paints a row.
// The 16-pixel icon is centred in it, so it starts (20 - 16) / 2 = 2 pixels below the row's top.
constexpr short kFieldRowHeight = 20;
constexpr const char* kListFile = "ListFile";
constexpr const char* kColumns = "NumberOfColumnsInFile";
constexpr const char* kColumn = "Column";
// The levels are read from column 1 of the file. A field's expression asks its owner for Column
// instead of holding a number, so one text serves all fields and a reorder needs to rewrite just
// the Column numbers.
constexpr const char* kLevelsExpression = "@Column(THIS->ListFile THIS->NumberOfColumnsInFile 1)";
constexpr const char* kFieldExpression = "@Column(THIS->ListFile THIS->NumberOfColumnsInFile @[OWNER->Column])";
constexpr const char* kDisplayData = "FileFactorDisplayData";

// Registry that GetFileFactorWindowData consults before it trusts a window's refcon. A window is
// entered after its data is stored there and taken out before that data is released.
std::vector<WindowPtr> openFileFactorWindows;
// The dialog's size as opened, taken before the saved display data is read in. FileFactorZoom
// hands it on as the standard size.
short fileStandardHeight = 0, fileStandardWidth = 0;

// Whole seconds, not ticks. nameHasChanged stores this value as the time of the last keystroke in
// the name, with 0 meaning that no edit is waiting.
UInt32 ClockSeconds() {
  UInt32 secs = 0;
  GetDateTime(&secs);
  return secs;
}

DialogPtr Dial(WindowPtr wind) { return GetDialogFromWindow(wind); }

Rect ItemRect(DialogPtr dial, short item) {
  Rect box{};
  GetDItemRect(dial, item, &box);
  return box;
}

// Token 0 set to a placeholder and then to `expression`, unless it
// already reads so.
void SetFirstExpression(EntryRef* attr, const std::string& expression) {
  if (!attr) return;
  // The comparison keeps a read that finds everything in order from touching the script. Without
  // it a plain reread would write, and so alter what it is reading.
  if (CountExpressions(attr) > 0 && ExpressionText(attr, 0) == expression) return;
  // The placeholder makes sure a token 0 exists, so that WriteExpression has something to replace
  // even when the attribute was empty.
  char x[] = "x";
  SetOrAddATok(attr, 0, x);
  WriteExpression(attr, 0, expression);
}

// Writes the number into token 0 when it differs from what is there. A null attribute is ignored,
// so the result of a locate-or-create call can be passed straight in.
void SetNumber(EntryRef* attr, long n) {
  if (!attr) return;
  const std::string text = forms::NumberText(n);
  if (CountTokens(attr) > 0 && tree::FirstToken(attr) == text) return;
  std::string copy = text;
  SetOrAddATok(attr, 0, copy.data());
}

EntryRef* Field(EntryRef* ref, const AttribItemDef& def) { return LocateAttrib(ref, def.name); }

// Columns count from 1. A field that is missing from the factor is left missing, while a missing
// Column attribute inside an existing field is created.
void SetColumn(EntryRef* ref, const AttribItemDef& def, long column) {
  EntryRef* field = Field(ref, def);
  if (field) SetNumber(LocateOrCreateAttrib(field, kColumn), column);
}

// Reads the leading number of the field's Column value; text after the digits is ignored, so "3x"
// gives 3. On false, *column is unchanged and the caller must not use it.
bool ReadColumn(EntryRef* field, short* column) {
  EntryRef* c = field ? LocateAttrib(field, kColumn) : nullptr;
  if (!c || CountTokens(c) == 0) return false;
  const std::string text = tree::FirstToken(c);
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  *column = static_cast<short>(n);
  return true;
}

// Sorts the field definitions into the order of their "Column" values;
// values missing, unreadable or out of range leave their field in place.
// True when anything moved.
bool SortFieldsByColumn(EntryRef* ref) {
  short count = 0;
  AttribItemDef* adef = ReadDefinedAttribsList(ref, BuilderString(_str_FACTOR_ATTRIBS), &count, nullptr);
  if (!adef) return false;
  // positions[k] is the list index of the field that belongs in column k + 1. It starts as the
  // identity, so a column that no field claims keeps the index it had. Fields with columns 3, 1, 2
  // give the indexes 1, 2, 0.
  std::vector<short> positions(static_cast<size_t>(count));
  for (short i = 0; i < count; i++) positions[static_cast<size_t>(i)] = i;
  for (short i = 0; i < count; i++) {
    short col = 0;
    if (ReadColumn(Field(ref, adef[i]), &col) && col >= 1 && col <= count)
      positions[static_cast<size_t>(col - 1)] = i;
  }
  // From here on indexes are enough, so the definitions are released before the swaps make them
  // out of date.
  Free(adef);
  bool swapped = false;
  for (short i = 0; i < count; i++) {
    const short p = positions[static_cast<size_t>(i)];
    if (p == i) continue;
    // Puts the wanted field at i and sends the one that was there to p. With 1, 2, 0 the first
    // swap exchanges fields 0 and 1 and the second fields 1 and 2, after which the columns read 1,
    // 2, 3.
    SwapAttributesInList(ref, BuilderString(_str_FACTOR_ATTRIBS), p, i);
    // The field that stood at i now stands at p, so later entries that still point to i are
    // redirected. Without this the next swaps would move the wrong field.
    for (short& q : positions)
      if (q == i) q = p;
    positions[static_cast<size_t>(i)] = i;
    swapped = true;
  }
  return swapped;
}

// Draw and highlight messages both repaint the whole row, with the selection added last, so a
// deselected row needs no separate erasing. The window is found through the list's port because a
// list procedure gets no data of its own.
void FieldsListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t, int16_t,
                    ListHandle lHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  FileFactorWindowData* d =
      GetFileFactorWindowData(reinterpret_cast<WindowPtr>(GetListPort(lHandle)));
  // A reread drops adef and sets acount to 0 before the list gets its new size. A row drawn in
  // between, or one past the current fields, is skipped here.
  if (!d || !d->adef || lCell.v >= d->acount) return;
  const AttribItemDef& def = d->adef[lCell.v];
  Rect row = *lRect;
  row.bottom = static_cast<short>(row.top + kFieldRowHeight);
  EraseRect(&row);
  Rect icon{static_cast<short>(row.top + (kFieldRowHeight - 16) / 2), static_cast<short>(row.left + 3), 0, 0};
  icon.bottom = static_cast<short>(icon.top + 16);
  icon.right = static_cast<short>(icon.left + 16);
  PlotSmallIcon(def.desc && def.desc->inType ? def.desc->inType->iconID
                                             : (static_cast<SInt32>(ApplicationResource) << 16) | 179,
                &icon);
  TextFont(3);
  TextSize(9);
  MoveTo(static_cast<short>(row.left + 21), static_cast<short>(row.bottom - 5));
  // The prompt is a Pascal string: its first byte is the length and the text follows. The byte is
  // read as unsigned so that a length above 127 does not turn negative.
  std::string prompt =
      def.desc ? std::string(def.desc->prompt + 1, static_cast<unsigned char>(def.desc->prompt[0])) : "";
  prompt += ": ";
  DrawText(prompt.data(), 0, static_cast<short>(prompt.size()));
  TextFace(bold);
  DrawText(def.name, 0, static_cast<short>(std::strlen(def.name)));
  TextFace(0);
  // A trailing star marks a field whose type allows multiple values.
  if (def.desc && def.desc->multiple) DrawText(" *", 0, 2);
  if (lSelect) SelectBox(&row);
  // The port is shared with the other dialog items, so the font and size are set back after the
  // row.
  TextFont(0);
  TextSize(12);
}

// One user item paints several things: the access pull-down, the kind icon, the file name box, the
// columns label and the grow icon. It draws from the window data alone and reads nothing from the
// script.
void DrawFileFactorStuff(DialogPtr dial, int16_t) {
  FileFactorWindowData* d = GetFileFactorWindowData(dial);
  if (!d) return;
  Str255 title{};
  if (MenuHandle menu = GetAccessTypeMenu()) GetMenuItemText(menu, d->levelAccessOrder, title);
  DrawPullDownItem(dial, ff_Access, std::string(reinterpret_cast<const char*>(title + 1), title[0]).c_str());
  // The item gives just the icon's top left corner; the size is fixed at 16 by 16.
  Rect icon = ItemRect(dial, ff_Stuff);
  icon.right = static_cast<short>(icon.left + 16);
  icon.bottom = static_cast<short>(icon.top + 16);
  PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | kFileFactorKindIcon, &icon);
  TextFont(3);
  TextSize(10);
  Rect box = ItemRect(dial, ff_FileBox);
  RGBColor gray{0x8000, 0x8000, 0x8000}, black{0, 0, 0};
  RGBForeColor(&gray);
  FrameRect(&box);
  RGBForeColor(&black);
  // Shrinking the box by one pixel keeps the erase and the text inside the frame just drawn.
  InsetRect(&box, 1, 1);
  EraseRect(&box);
  TETextBox(d->fileName, static_cast<int32_t>(std::strlen(d->fileName)), &box, 0);
  const Rect label = ItemRect(dial, ff_ColumnsLabel);
  MoveTo(label.left, static_cast<short>(label.bottom - 5));
  const char* text = "(columns in the file)";
  DrawText(text, 0, static_cast<short>(std::strlen(text)));
  TextFont(0);
  TextSize(12);
  DrawGrowIcon(dial);
}

// Closes through the window's own CloseProc when one is set, and directly otherwise.
void CloseThis(WindowPtr wind) {
  WindowProcRec* procs = WindowProcs(wind);
  if (procs && procs->CloseProc) procs->CloseProc(wind);
  else CloseFileFactorWindow(wind);
}

// Searches from the first cell on and gives the selected row or -1. The list is set to lOnlyOne,
// so the first hit is the whole selection.
short SelectedField(FileFactorWindowData* d) {
  if (!d->fields) return -1;
  Cell c{0, 0};
  return LGetSelect(true, &c, d->fields) ? c.v : -1;
}

// The caller must have an undo step open, since the choice is written to the script. The reread
// with draw 0 refreshes the version markers, so that the idle check does not take this change for
// an outside one.
void DoFileAccessPopUp(WindowPtr wind) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (d && factor_window::ChooseLevelAccess(wind, d->ref, ff_Access, &d->levelAccessOrder))
    RereadFileFactorData(Dial(wind), 0);
}

void EnableIf(MenuHandle menu, short item, bool on) {
  if (on) EnableMenuItem(menu, item);
  else DisableMenuItem(menu, item);
}

// Takes a Pascal string, so a literal passed here must start with its length byte.
void SetNewItemText(const char* pascal) {
  if (MenuHandle edit = GetMenuHandle(kEditMenu))
    SetMenuItemText(edit, EditNewItem, reinterpret_cast<ConstStr255Param>(pascal));
}

// Commits a waiting name edit once the user turns to another item; a hit of 0 commits it in any
// case. Callers look the window data up again afterwards instead of relying on the old pointer.
void CommitName(WindowPtr wind, short hit) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (d && d->nameHasChanged && hit != ff_Name) ChangeFileFactorName(Dial(wind));
}

void Zoom(WindowPtr wind, short part, Point where) { FileFactorZoom(wind, part, where); }

}  // namespace

namespace file_factor {

// Builds the script text for a path, or an empty string when the path cannot be quoted. A path of
// a"b becomes FileRef({a"b}), while a"b} fails because its brace has no partner.
std::string FileRefExpression(const std::string& path) {
  // A path holding a double quote is written between braces, the script's
  // other string quotes; braces inside must balance for that.
  if (path.find('"') == std::string::npos) return "FileRef(\"" + path + "\")";
  // Equal numbers of braces are not enough: a closing brace before its opening one would end the
  // quoted run early, so a negative depth is refused at once.
  int depth = 0;
  for (char c : path) {
    if (c == '{') depth++;
    else if (c == '}' && --depth < 0) return "";
  }
  if (depth != 0) return "";
  return "FileRef({" + path + "})";
}

// Takes the file argument out of the expression with its quotes or braces still on, the form in
// which the window shows it and OpenListSingFile expects it. On false, *name is unchanged.
bool FileNameOf(const std::string& expression, std::string* name) {
  // In the f^ form the whole rest of the text is the name, with no closing mark to look for.
  if (expression.size() >= 2 && (expression[0] == 'f' || expression[0] == 'F') && expression[1] == '^') {
    *name = expression.substr(2);
    return true;
  }
  const size_t open = expression.find('(');
  if (open == std::string::npos) return false;
  // The argument read by the script's string rule: a quoted run ends at
  // the next double quote, a braced one at its matching brace, so a ")"
  // inside either belongs to the path.
  size_t at = open + 1;
  while (at < expression.size() && (expression[at] == ' ' || expression[at] == '\t')) at++;
  // Stays npos until the end of the argument is found, and otherwise points one past it. In
  // FileRef("a(1).txt") the argument starts at 8 and ends after the second quote, so the brackets
  // in the name do no harm.
  size_t end = std::string::npos;
  if (at < expression.size() && expression[at] == '"') {
    end = expression.find('"', at + 1);
    if (end != std::string::npos) end++;
  } else if (at < expression.size() && expression[at] == '{') {
    // Counts nested braces, so that the run ends at the partner of the first one and not at the
    // first closing brace met.
    int depth = 0;
    for (size_t i = at; i < expression.size(); i++) {
      if (expression[i] == '{') depth++;
      else if (expression[i] == '}' && --depth == 0) {
        end = i + 1;
        break;
      }
    }
  } else {
    // An argument without quotes has no end mark of its own and runs to the first closing bracket.
    end = expression.find(')', at);
  }
  // Besides the end of the argument there must be a closing bracket after it; a call cut short is
  // treated as unreadable.
  if (end == std::string::npos || expression.find(')', end) == std::string::npos) return false;
  *name = expression.substr(at, end - at);
  return true;
}

}  // namespace file_factor

// Gives null for a window that is closed or of another kind, whose refcon must not be read as this
// type. Code that calls out to something able to close the window asks again here before it goes
// on using the data.
FileFactorWindowData* GetFileFactorWindowData(WindowPtr wind) {
  if (!wind ||
      std::find(openFileFactorWindows.begin(), openFileFactorWindows.end(), wind) == openFileFactorWindows.end())
    return nullptr;
  return reinterpret_cast<FileFactorWindowData*>(GetWRefCon(wind));
}

// Opens the window for the factor unless one exists already. The data must be attached and
// registered before the first read, because RereadFileFactorData finds it through the registry;
// CommonOpenWindow comes last, once the contents are known to be readable.
void OpenFileFactor(EntryRef* ref, HierRec*, SInt32) {
  if (!ref || !ValidRef(ref)) return;
  if (GetRefWindow(ref, kFileFactorWindowCode, 1)) return;
  DialogPtr dial = OpenADialog(kFileFactorDialogID, 0);
  if (!dial) return;
  PortSwitch port(dial);
  // Measured before ReadInDisplayData, so that the zoom size stays that of the dialog itself.
  fileStandardHeight = static_cast<short>(WindHeight(dial));
  fileStandardWidth = static_cast<short>(WindWidth(dial));
  ReadInDisplayData(dial, ref, kDisplayData, 0, 1);
  auto* d = reinterpret_cast<FileFactorWindowData*>(NewPtrClear(sizeof(FileFactorWindowData)));
  if (!d) {
    CloseADialog(dial, -1);
    return;
  }
  SetWRefCon(dial, reinterpret_cast<intptr_t>(d));
  openFileFactorWindows.push_back(dial);
  d->rec.verify = 42;
  d->rec.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
  d->rec.closeWithConfig = 1;
  d->rec.autoEdit = 1;
  d->rec.hasLists = 1;
  d->rec.noAutoList = 1;
  d->rec.EventProc = FileFactorEvent;
  d->rec.ActivateProc = FileFactorActivate;
  d->rec.EditProc = FileFactorEdit;
  d->rec.CloseProc = CloseFileFactorWindow;
  d->rec.NeedTimeProc = FileFactorBackground;
  d->rec.ZoomProc = Zoom;
  d->rec.icon = (static_cast<SInt32>(ApplicationResource) << 16) | kFileFactorKindIcon;
  d->ref = ref;
  d->levelAccessOrder = 1;
  d->active = 1;
  nstrcpy(d->oldName, tree::NameOf(ref).c_str(), sizeof d->oldName);
  StandardUpdateWindowName(dial, ref, BuilderString(_str_FILE_LIST), 1, ff_Name, GlobalString(sc_EMPTY_STRING));
  // CommonOpenWindow has not run yet, so a failed first read is undone by hand. The window leaves
  // the registry first, which makes later lookups give null, and the refcon is cleared before the
  // dialog closes.
  if (!RereadFileFactorData(dial, 0)) {
    std::erase(openFileFactorWindows, dial);
    if (d->fields) {
      RemoveListLink(d->fields);
      LDispose(d->fields);
    }
    FreeVersionMarkers(d->vm);
    if (d->adef) Free(d->adef);
    DisposePtr(reinterpret_cast<Ptr>(d));
    SetWRefCon(dial, 0);
    CloseADialog(dial, -1);
    return;
  }
  SetDialogDefaultItem(dial, 0);
  SetActiveInDialog(dial, ff_Name);
  SetDItemProc(dial, ff_Stuff, DrawFileFactorStuff);
  // Lays the items out for the window's present size, which may differ from the one the dialog
  // items were designed for.
  ResizeFileFactorWindow(dial);
  CommonOpenWindow(dial, ref, kFileFactorWindowCode, co_UntrashRef);
}

// Brings the window data into line with the script, repairing old forms on the way. It gives 0
// when the window or factor is gone or the file name cannot be read: opening then gives up, while
// the idle caller ignores the result.
short RereadFileFactorData(DialogPtr dialog, short draw) {
  FileFactorWindowData* d = GetFileFactorWindowData(dialog);
  if (!d || !ValidRef(d->ref)) return 0;
  PortSwitch port(dialog);
  FreeVersionMarkers(d->vm);
  // Pointers are cleared as soon as their memory is freed, so that an early return leaves nothing
  // behind for the close to free twice.
  d->vm = nullptr;
  if (d->adef) Free(d->adef);
  d->adef = nullptr;
  d->acount = 0;
  EntryRef* listFile = LocateAttrib(d->ref, kListFile);
  std::string expression = listFile && CountExpressions(listFile) > 0 ? ExpressionText(listFile, 0) : "";
  // The prefix is nine characters long. An expression such as @FileRef("a") loses its first
  // character and becomes FileRef("a"), and the levels and fields get the column expressions that
  // go with it.
  if (expression.size() >= 9 && stricmp_2(expression.substr(0, 9).c_str(), "@FileRef(") == 0) {
    factor_window::ReadRepairs repairs;
    expression.erase(0, 1);
    WriteExpression(listFile, 0, expression);
    SetFirstExpression(LocateOrCreateAttrib(d->ref, BuilderString(_str_LEVELS)), kLevelsExpression);
    short count = 0;
    AttribItemDef* adef = ReadDefinedAttribsList(d->ref, BuilderString(_str_FACTOR_ATTRIBS), &count, nullptr);
    for (short i = 0; adef && i < count; i++)
      SetFirstExpression(LocateOrCreateAttrib(d->ref, adef[i].name), kFieldExpression);
    if (adef) Free(adef);
  }
  {
    // Sorting comes before the definitions and version markers are read below, so that both
    // describe the sorted order. The inner block ends the repairs object before that.
    factor_window::ReadRepairs repairs;
    SortFieldsByColumn(d->ref);
  }
  d->adef = ReadDefinedAttribsList(d->ref, BuilderString(_str_FACTOR_ATTRIBS), &d->acount, &d->vm);
  if (!d->adef) d->acount = 0;
  std::string name = BuilderString(_str_UNKNOWN);
  listFile = LocateAttrib(d->ref, kListFile);
  if (listFile && !expression.empty()) {
    // With an expression present but unreadable the read stops here, rather than showing a wrong
    // file name.
    if (!file_factor::FileNameOf(expression, &name)) return 0;
    DoAppendOneVersion(&d->vm, listFile);
  } else if (listFile) {
    // An empty ListFile is still marked, so that filling it in later is noticed; the name shown
    // stays the unknown text.
    DoAppendOneVersion(&d->vm, listFile);
  } else {
    // With no ListFile to watch, the factor itself is marked instead.
    DoAppendOneVersion(&d->vm, d->ref);
  }
  nstrcpy(d->fileName, name.c_str(), sizeof d->fileName);
  // The list is made on the first read and just resized on later ones, which keeps its link to the
  // dialog item.
  if (d->fields) {
    SetListSize(d->fields, d->acount, 1);
  } else {
    Rect box = ItemRect(dialog, ff_Fields);
    // The 15 pixels taken off the width leave room for the scroll bar. ResizeFileFactorWindow uses
    // the same figure.
    d->fields = CreateList(dialog, &box, d->acount, 1, static_cast<short>(box.right - box.left - 15), kFieldRowHeight,
                           FieldsListProc, 0);
    InitListRecord(&d->fieldsRec, d->fields, nullptr);
    d->fieldsRec.moveable = 1;
    d->fieldsRec.search = 0;
    SetListSelectionFlags(d->fields, static_cast<uint8_t>(GetListSelectionFlags(d->fields) | lOnlyOne));
    LinkListInDialog(dialog, ff_Fields, d->fields);
  }
  if (EntryRef* levels = LocateAttrib(d->ref, BuilderString(_str_LEVELS)))
    d->levelAccessOrder = ReadAccessType(levels, 0, &d->vm);
  DoAppendOneVersion(&d->vm, d->ref);
  if (draw) {
    BeginWindowRedraw(&dialog->portRect, 0);
    DrawDialog(dialog);
    EndWindowRedraw(0);
  }
  return 1;
}

short FileFactorEvent(WindowPtr wind, EventRecord* event) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d) return 1;
  short item = 0;
  if (!SuperKeyFilter(wind, event, &item) || item == 0) return 1;
  // A waiting rename is settled before the item acts, so that a command works on the factor under
  // its new name. The data is then fetched afresh.
  CommitName(wind, item);
  if (!(d = GetFileFactorWindowData(wind))) return 1;
  DialogPtr dial = Dial(wind);
  switch (item) {
    case ff_Fields: {
      // The flag is copied and cleared before it is acted on, so that one move or double click is
      // not handled again at the next event.
      const short flag = d->fieldsRec.hitFlag;
      d->fieldsRec.hitFlag = 0;
      if (flag & kListHitMoved) {
        // The undo step belongs to the caller: RearrangeListFileFields does its writes, the sort
        // included, inside it.
        StartScriptUndoable(dial, "Move");
        RearrangeListFileFields(wind, d, d->fieldsRec.itemMoved, d->fieldsRec.toBefore);
        EndScriptUndoable();
      } else if (flag & kListHitOpened) {
        DoSelectListFactorField(wind);
      }
      break;
    }
    // Typing just records the time; the rename itself waits for a pause, another item or
    // deactivation.
    case ff_Name: d->nameHasChanged = ClockSeconds(); break;
    case ff_Choose:
      StartScriptUndoable(dial, "List File");
      // This changes just the script. The window shows the new file after the idle check finds the
      // versions changed.
      SetListFileFile(d->ref, 1);
      EndScriptUndoable();
      break;
    case ff_EditFile: OpenListSingFile(d->fileName); break;
    case ff_AsMatrix: OpenFactor(d->ref, nullptr, 0); break;
    case ff_NewField: AddFileFactorAttribute(wind, 1); break;
    case ff_Access:
      StartScriptUndoable(dial, "AccessType");
      DoFileAccessPopUp(wind);
      EndScriptUndoable();
      break;
    default: break;
  }
  return 1;
}

void FileFactorEdit(WindowPtr wind, short code, intptr_t menu) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d) return;
  DialogPtr dial = Dial(wind);
  switch (code) {
    // The copy and the deletion are handed over as callbacks. The scrap is emptied first because
    // CopySelectedField does not do so itself.
    case edit_Cut:
      CutSelection(
          dial,
          [&] {
            BuilderZeroScrap();
            CopySelectedField(wind);
          },
          [&] { DeleteSelectedField(wind); });
      break;
    case edit_Clear:
      StartScriptUndoable(dial, "Clear");
      DeleteSelectedField(wind);
      EndScriptUndoable();
      break;
    case edit_Copy:
      BuilderZeroScrap();
      CopySelectedField(wind);
      break;
    // A duplicate is a copy followed by a paste, so it replaces what was on the clipboard.
    case edit_Duplicate:
      BuilderZeroScrap();
      CopySelectedField(wind);
      AddFileFactorAttribute(wind, -1);
      break;
    case edit_Paste: AddFileFactorAttribute(wind, -1); break;
    case edit_New: AddFileFactorAttribute(wind, 1); break;
    case edit_Undo: DoScriptUndo(dial); break;
    case edit_Changed: d->nameHasChanged = ClockSeconds(); break;
    case edit_EnableItems: {
      auto edit = reinterpret_cast<MenuHandle>(menu);
      if (!edit) break;
      unsigned char undoText[64] = {0};
      if (CanScriptUndo(dial, undoText)) {
        SetMenuItemText(edit, EditUndoItem, undoText);
        EnableMenuItem(edit, EditUndoItem);
      } else {
        DisableMenuItem(edit, EditUndoItem);
      }
      const bool sel = SelectedField(d) >= 0;
      // A null handle asks for the presence of the type without fetching the data; -102 is the
      // Scrap Manager's answer when the scrap holds nothing of that type.
      EnableIf(edit, EditPasteItem, GetScrap(nullptr, kAttribScrap, nullptr) != -102);
      for (short item : {EditCutItem, EditCopyItem, EditClearItem, EditDuplicateItem}) EnableIf(edit, item, sel);
      DisableMenuItem(edit, EditSelectAll);
      EnableMenuItem(edit, EditNewItem);
      DisableMenuItem(edit, EditImportItem);
      break;
    }
    default: break;
  }
}

void FileFactorActivate(WindowPtr wind, short active) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d) return;
  // Leaving or entering the window settles a waiting rename, whichever item has the focus.
  CommitName(wind, 0);
  if (!(d = GetFileFactorWindowData(wind))) return;
  ActivateDialog(wind, active);
  d->active = active ? 1 : 0;
  DrawGrowIcon(wind);
  if (active) {
    // The length byte 0x0A counts ten characters, the nine of "New Field" and the ellipsis. On
    // deactivation the shared Edit menu gets its general text back.
    SetNewItemText("\x0A" "New Field\xC9");
  } else {
    StringPtr p = BuildNewOrGetMenuItem(1, BuilderString(_str_OBJECT));
    SetNewItemText(reinterpret_cast<const char*>(p));
  }
}

// Idle work in a fixed order: close if the factor is gone, then commit a name left alone long
// enough, then reread if the script changed. Nothing is done while script reading is suspended.
void FileFactorBackground(WindowPtr wind) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d || ScriptReadSuspended) return;
  if (!ObjectStillHere(d->ref)) {
    CloseThis(wind);
    return;
  }
  // The wait is the user's pause setting plus four seconds, so a setting of 2 renames six seconds
  // after the last keystroke.
  if (d->nameHasChanged && ClockSeconds() - d->nameHasChanged >= static_cast<UInt32>(options.nameChangePause + 4))
    ChangeFileFactorName(Dial(wind));
  // The lookup is repeated because the rename may have run just before. The versions compared are
  // those gathered by the last reread.
  if ((d = GetFileFactorWindowData(wind)) && !SameVersions(d->vm)) RereadFileFactorData(Dial(wind), 1);
}

short CloseFileFactorWindow(WindowPtr wind) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d) return 1;
  // Deactivating first commits a waiting name and restores the Edit menu while the window is still
  // registered and its data whole.
  FileFactorActivate(wind, 0);
  if (!(d = GetFileFactorWindowData(wind))) return 1;
  // Display data goes into the factor's script, so it is written just when the factor still
  // exists.
  if (ValidRef(d->ref)) WriteOutDisplayData(wind, d->ref, kDisplayData, 0, 1);
  FreeVersionMarkers(d->vm);
  d->vm = nullptr;
  if (d->fields) {
    RemoveListLink(d->fields);
    LDispose(d->fields);
    d->fields = nullptr;
  }
  if (d->adef) Free(d->adef);
  d->adef = nullptr;
  // Out of the registry before the window is torn down, so that callbacks during the close find no
  // data. The record itself is left to CommonCloseWindow, which is passed cc_FreeData.
  std::erase(openFileFactorWindows, wind);
  CommonCloseWindow(wind, d->ref, cc_TrashRef | cc_FreeData);
  return 1;
}

// The two mark items remember the size of the last layout, and the difference from the present
// size is what the items move by. A bottom mark at 280 in a window now 300 high gives a vertical
// delta of 20.
void ResizeFileFactorWindow(WindowPtr wind) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d) return;
  DialogPtr dial = Dial(wind);
  const short height = static_cast<short>(wind->portRect.bottom - wind->portRect.top);
  const short width = static_cast<short>(wind->portRect.right - wind->portRect.left);
  const Rect bottom = ItemRect(dial, ff_BottomMark), right = ItemRect(dial, ff_RightMark);
  if (bottom.top == height && right.left == width) return;
  const short vdelta = static_cast<short>(height - bottom.top), hdelta = static_cast<short>(width - right.left);
  // The marks move along with the rest; otherwise the next call would apply the same delta again.
  OffsetDItem(wind, ff_BottomMark, 0, vdelta, 0);
  OffsetDItem(wind, ff_RightMark, hdelta, 0, 0);
  OffsetDItem(wind, ff_EditFile, hdelta, vdelta, 0);
  OffsetDItem(wind, ff_AsMatrix, hdelta, vdelta, 0);
  OffsetDItem(wind, ff_FileBox, hdelta, 0, 1);
  OffsetDItem(wind, ff_Fields, hdelta, vdelta, 1);
  OffsetDItem(wind, ff_Access, 0, vdelta, 0);
  OffsetDItem(wind, ff_AccessLabel, 0, vdelta, 0);
  if (d->fields) {
    // The item's box is read again because the calls above changed it. The cell width must follow
    // the list's width, while the row height stays fixed.
    const Rect box = ItemRect(dial, ff_Fields);
    const short w = static_cast<short>(box.right - box.left - 15);
    LSize(w, static_cast<int16_t>(box.bottom - box.top), d->fields);
    LCellSize(Point{kFieldRowHeight, w}, d->fields);
  }
}

void FileFactorZoom(WindowPtr wind, short part, Point where) {
  factor_window::GrowOrZoom(wind, part, where, fileStandardHeight, fileStandardWidth, ResizeFileFactorWindow);
}

void ChangeFileFactorName(DialogPtr dialog) {
  FileFactorWindowData* d = GetFileFactorWindowData(dialog);
  if (!d) return;
  // Cleared before the rename starts, so that the idle check does not begin a second one for the
  // same edit.
  d->nameHasChanged = 0;
  char buffer[256], oldName[256];
  nstrcpy(oldName, tree::NameOf(d->ref).c_str(), sizeof oldName);
  StartScriptUndoable(dialog, "Rename");
  // A refused or unchanged name gives 0, and the undo step is then cancelled so that no empty step
  // is left in the Edit menu.
  const short renamed = GeneralChangeFactorName(dialog, buffer, oldName, ff_Name, d->ref);
  if (renamed) EndScriptUndoable();
  else CancelScriptUndoable();
  if (!renamed || !(d = GetFileFactorWindowData(dialog))) return;
  StandardUpdateWindowName(dialog, d->ref, BuilderString(_str_FILE_LIST), 0, 0, GlobalString(sc_EMPTY_STRING));
  nstrcpy(d->oldName, tree::NameOf(d->ref).c_str(), sizeof d->oldName);
}

// With a prompt the user picks the file, and cancelling leaves the script as it was. Without one
// the unknown text is written as the path, which gives a new factor a readable ListFile from the
// start.
void SetListFileFile(EntryRef* ref, short prompt) {
  std::string path = BuilderString(_str_UNKNOWN);
  if (prompt) {
    FileRec rec{};
    if (!FindFile("Locate File", &rec)) return;
    char text[kFileStrSize] = "";
    if (FileRec2Str(text, &rec, 1) != noErr || !text[0]) return;
    path = text;
  }
  EntryRef* listFile = LocateOrCreateAttrib(ref, kListFile);
  if (!listFile) return;
  // The expression is built before the old content is emptied, so a path that cannot be quoted
  // ends in a message with the previous file still in place.
  const std::string expression = file_factor::FileRefExpression(path);
  if (expression.empty()) {
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_NAME_CANT_BE_QUOTED), ALLOW_OK | OK_DEFAULT, nullptr);
    return;
  }
  // Clearing the line drops surplus tokens too; the placeholder then gives WriteExpression its
  // token 0.
  EmptyContentLine(listFile);
  char x[] = "x";
  AddATok(listFile, -1, 0, x);
  WriteExpression(listFile, 0, expression);
}

// Expects the name with its delimiters on, as FileNameOf gives it, and strips the first and last
// character: the seven characters "a.txt" with quotes give a.txt. Anything shorter than two
// characters cannot hold a pair.
void OpenListSingFile(const char* fileName) {
  const size_t n = fileName ? std::strlen(fileName) : 0;
  if (n < 2) return;
  const std::string inside(fileName + 1, n - 2);
  FileRec rec{};
  if (StrToFileRec(&rec, inside.c_str()) != noErr) return;
  OpenEditor(&rec, 0, 1, 0);
}

// Builds on an ordinary list factor and then ties it to a file: a placeholder path, one column,
// and levels read from that column.
void InitFileSingListFactor(EntryRef* ref) {
  if (!ref) return;
  InitListFactor(ref);
  SetListFileFile(ref, 0);
  SetNumber(LocateOrCreateAttrib(ref, kColumns), 1);
  SetFirstExpression(LocateOrCreateAttrib(ref, BuilderString(_str_LEVELS)), kLevelsExpression);
}

// Sets both the file's column count and the field's column to 1, whatever stood there.
// AddFileFactorAttribute writes its own numbers from the current field count.
void WriteFileFactorAttributeToScript(EntryRef* factor, char* attribName) {
  if (!factor || !attribName || !attribName[0]) return;
  SetNumber(LocateOrCreateAttrib(factor, kColumns), 1);
  EntryRef* field = LocateOrCreateAttrib(factor, attribName);
  if (!field) return;
  SetFirstExpression(field, kFieldExpression);
  SetNumber(LocateOrCreateAttrib(field, kColumn), 1);
}

// A positive `how` asks the user for a type, any other value pastes from the clipboard. Both ways
// fill in the name, and a result of 0 or an empty name cancels the undo step.
void AddFileFactorAttribute(WindowPtr wind, short how) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d) return;
  StartScriptUndoable(Dial(wind), "Add Field");
  char name[256] = "";
  const std::string list = BuilderString(_str_FACTOR_ATTRIBS);
  const short result = how > 0 ? GetAttribType(d->ref, list.c_str(), name, attr_IS_FIELD)
                               : PasteAttribute(d->ref, list.c_str(), name, 0);
  if (!result || !name[0]) {
    CancelScriptUndoable();
    return;
  }
  // acount is still the count before the addition, so with two fields present the new one gets
  // column 3 and the file is said to have 3 columns.
  SetNumber(LocateOrCreateAttrib(d->ref, kColumns), d->acount + 1);
  if (EntryRef* field = LocateOrCreateAttrib(d->ref, name)) {
    SetFirstExpression(field, kFieldExpression);
    // A negative result means that the type was chosen as multiple.
    if (result < 0) tree::SetFlag(LocateOrCreateAttrib(field, "Multiple"), true);
    SetNumber(LocateOrCreateAttrib(field, kColumn), d->acount + 1);
  }
  EndScriptUndoable();
  if (GetFileFactorWindowData(wind)) RereadFileFactorData(Dial(wind), 1);
}

void DeleteSelectedField(WindowPtr wind) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d) return;
  const short row = SelectedField(d);
  if (row < 0 || row >= d->acount) return;
  StartScriptUndoable(Dial(wind), "Delete Field");
  char name[256] = "";
  DeleteAttribListItem(d->ref, BuilderString(_str_FACTOR_ATTRIBS), name, row);
  if (name[0]) KillAttribType(d->ref, name);
  // adef still holds the list from before the deletion, where field i stood in column i + 1, so
  // the later fields move down by one. Deleting row 1 of four gives fields 2 and 3 the columns 2
  // and 3.
  for (short i = static_cast<short>(row + 1); i < d->acount; i++) SetColumn(d->ref, d->adef[i], i);
  // The count does not fall below 1, because the levels are read from column 1 even when no field
  // is left.
  SetNumber(LocateOrCreateAttrib(d->ref, kColumns), std::max<long>(d->acount - 1, 1));
  EndScriptUndoable();
  if (GetFileFactorWindowData(wind)) RereadFileFactorData(Dial(wind), 1);
}

void DoSelectListFactorField(WindowPtr wind) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d) return;
  const short row = SelectedField(d);
  if (row < 0 || row >= d->acount) return;
  char oldName[60];
  // Copied out because the definitions are freed by a reread, while the old name is needed until
  // the end of the change.
  nstrcpy(oldName, d->adef[row].name, sizeof oldName);
  StartScriptUndoable(Dial(wind), "Type Change");
  char newName[256] = "";
  const short result = ChangeAttribType(d->ref, BuilderString(_str_FACTOR_ATTRIBS), oldName, newName, attr_IS_FIELD);
  if (!result) {
    CancelScriptUndoable();
    return;
  }
  // The attribute is renamed along with its type, so that the field's expression and column stay
  // with it. An empty new name means the old one is still in force.
  if (newName[0] && std::strcmp(newName, oldName) != 0) ChangeAttribName(d->ref, oldName, newName);
  EntryRef* field = LocateAttrib(d->ref, newName[0] ? newName : oldName);
  if (field) {
    // A negative result sets the flag, creating it if needed. Otherwise an existing flag is turned
    // off, but none is created just to say no.
    if (result < 0) tree::SetFlag(LocateOrCreateAttrib(field, "Multiple"), true);
    else if (EntryRef* mult = LocateAttrib(field, "Multiple")) tree::SetFlag(mult, false);
  }
  EndScriptUndoable();
}

// Adds the field to the clipboard without emptying it; the callers do that first.
void CopySelectedField(WindowPtr wind) {
  FileFactorWindowData* d = GetFileFactorWindowData(wind);
  if (!d) return;
  const short row = SelectedField(d);
  if (row < 0 || row >= d->acount) return;
  const AttribItemDef& def = d->adef[row];
  CopyAttribute(def.name, def.types, def.type, def.tattrib);
}

// Reorders by rewriting the Column numbers and then sorting the list to match them. The caller
// must have an undo step open.
void RearrangeListFileFields(WindowPtr wind, FileFactorWindowData* data, short which, short movedTo) {
  if (!data || which < 0 || which >= data->acount) return;
  // A drop behind the last row can give a target equal to the field count, which is brought back
  // to the last index.
  movedTo = std::min<short>(movedTo, static_cast<short>(data->acount - 1));
  if (movedTo < 0 || movedTo == which) return;
  if (which < movedTo) {
    // Moving down, the fields passed over each go one column left. Taking field 0 to place 2 gives
    // fields 1 and 2 the columns 1 and 2, and the moved field column 3.
    for (short i = static_cast<short>(which + 1); i <= movedTo; i++) SetColumn(data->ref, data->adef[i], i);
  } else {
    // Moving up, the fields from the target on go one column right, from i + 1 to i + 2. Taking
    // field 2 to place 0 gives fields 0 and 1 the columns 2 and 3, and the moved field column 1.
    for (short i = movedTo; i < which && i < data->acount; i++) SetColumn(data->ref, data->adef[i], i + 2);
  }
  SetColumn(data->ref, data->adef[which], movedTo + 1);
  // Sorted inside the caller's step, so that its undo puts the order back.
  SortFieldsByColumn(data->ref);
  if (GetFileFactorWindowData(wind)) RereadFileFactorData(Dial(wind), 1);
}
