// The help reader (see the header): the help file, the find dialog, the
// chapters and the index page, the search and its hits.
#include "editor/help/HelpReader.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/text/PascalStrings.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/Startup.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"

// Shows help chapters in editor windows and searches them. DoHelpInit has to succeed first: it
// opens the help file, builds the chapter menu and creates the window list. The menu's item
// numbers are the section numbers used by OpenAPage, the index and the hits, and the item's text
// names the chapter's TEXT resource. PerformHelpFind collects hits from the index and, by option,
// from the pages, sorts them and shows the first. The sorted list then stays on the window's
// record, where HelpFindNext and HelpFindPrev step through it until another search or
// CloseHelpWindow frees it.
SInt16 HelpResource = 0;
MenuHandle chapterMenu = nullptr;
ZYMList Index = nullptr;
ZYMList helpWindows = nullptr;
unsigned char SearchString[256] = {0};

namespace {

enum : short {
  kFindItem = 1,
  kCancelItem = 2,
  kTextItem = 4,
  kFirstPageItem = 5,
  kNewWindowItem = 6,
  kIndexOnlyItem = 7,
};
const unsigned char kFindKeys[] = {'#', 'f', kFindItem, '.', kCancelItem, 'o', kFirstPageItem,
                                   'n', kNewWindowItem, 'k', kIndexOnlyItem, 0};
// Index phrases are held to 59 characters, so the search text is cut to the same length.
constexpr int kMaxSearch = 59;
// Below the 255 characters of a Pascal string, since DoHelpOnSelection copies the selection into
// SearchString.
constexpr int kSelectionRoom = 250;
// The Tools box of a help window's header.
constexpr Rect kChapterBox{2, 5, 17, 85};

// Called with each hit of the find dialog before the hit is acted on.
void (*dialogHook)(DialogPtr dial, short hit) = nullptr;

const char* Text(short slot, const char* fallback) { return ConstantString(ZYM_SHELL_MESSAGES, slot, fallback); }

void HelpError(short slot, const char* fallback, FILE* log) {
  MsgPrint(Text(__sgm_helerr, "Help Error"), 0, Text(slot, fallback), ALLOW_OK | OK_DEFAULT, log);
}

// Runs `work` with the help file current, then puts the old one back.
template <typename F>
auto InHelpFile(F work) {
  ResFileScope files(HelpResource);
  return work();
}

// A number outside the menu gives an empty name instead of asking the Menu Manager for an item
// that does not exist.
std::string ChapterName(SInt32 which) {
  if (!chapterMenu || which < 1 || which > CountMenuItems(chapterMenu)) return "";
  Str255 t;
  GetMenuItemText(chapterMenu, static_cast<SInt16>(which), t);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

// The page of a chapter, or null; the caller releases it.
Handle PageOf(const std::string& name) {
  Str255 pname;
  CopyCStringToPascal(name.c_str(), pname);
  // Get1NamedResource looks in the current resource file alone, so the lookup has to run inside
  // InHelpFile.
  return InHelpFile([&] { return Get1NamedResource('TEXT', pname); });
}

// Reads a signed 16-bit number stored high byte first: 0x01 0x2C gives 300, 0xFF 0xFE gives -2.
SInt16 Big16(const unsigned char* p) { return static_cast<SInt16>((p[0] << 8) | p[1]); }

bool SameNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }
// ASCII case only, as the phrases are Mac Roman.
bool ContainsNoCase(const std::string& hay, const std::string& needle) {
  auto lower = [](unsigned char c) { return c < 128 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); };
  std::string h(hay), n(needle);
  std::transform(h.begin(), h.end(), h.begin(), lower);
  std::transform(n.begin(), n.end(), n.begin(), lower);
  return h.find(n) != std::string::npos;
}

// In a help window the record's saveButton serves as Previous and its evalButton as Next; either
// may be missing.
void SetButtons(WindowPtr wind, bool prev, bool next) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return;
  if (rec->saveButton) HiliteControl(rec->saveButton, prev ? kControlNoHilite : kControlInactive);
  if (rec->evalButton) HiliteControl(rec->evalButton, next ? kControlNoHilite : kControlInactive);
}

// Selects the hit's range, kept inside the page, and scrolls it into the middle.
void ShowHit(WindowPtr wind, const ReferenceRec& hit) {
  MTEHandle te = EditorText(wind);
  const int32_t length = MTELength(te);
  // In a page of 100 characters a hit at 90 to 120 selects 90 to 100, and one at 150 puts the
  // caret at 100. The end is clamped from `start` up, so the range cannot turn round.
  const int32_t start = std::clamp<int32_t>(hit.startPos, 0, length);
  const int32_t end = std::clamp<int32_t>(hit.endPos, start, length);
  MTESetSelect(start, end, te);
  SetEditorView(wind, 1, 1);
}

void ShowNthHit(WindowPtr wind, HelpWindowRec* rec) {
  // `wind` already has a record, so OpenAPage adds none and `rec` stays valid. The hit is shown
  // afterwards, because loading a page puts the selection back to 0.
  WindowPtr shown = OpenAPage(static_cast<short>(rec->nextsList[rec->nextsPos].section), wind);
  if (shown) ShowHit(shown, rec->nextsList[rec->nextsPos]);
}

// Clears position and count with the list, so Next and Previous find nothing to step through. A
// record without a list may be passed.
void FreeHits(HelpWindowRec* rec) {
  if (rec->nextsList) DisposePtr(reinterpret_cast<Ptr>(rec->nextsList));
  rec->nextsList = nullptr;
  rec->nextsPos = 0;
  rec->nextsCount = 0;
}

// The first hit at a place wins, so callers add the better kinds of match first.
void AddHit(std::vector<ReferenceRec>* hits, const ReferenceRec& hit) {
  for (const ReferenceRec& h : *hits)
    if (ReferenceSamePlace(h, hit)) return;
  hits->push_back(hit);
}

// Scrolls the text back to its first line.
void ToTop(MTEHandle te) {
  Rect view;
  MTERect dest;
  MTEGetView(&view, te);
  MTEGetDest(&dest, te);
  // The distance is how far the text has moved above the view: with the view's top at 20 and the
  // text's at -80, it scrolls down by 100.
  MTEScroll(0, view.top - dest.top, te);
}

// Replaces the page's text; without `styles` all of it in the editor's
// plain Monaco 9, whatever the page before it was styled with.
void SetPage(WindowPtr wind, const void* text, int32_t length, StScrpHandle styles) {
  MTEHandle te = EditorText(wind);
  ToTop(te);
  TEHandle styled = reinterpret_cast<TEHandle>(te);
  // The whole text is selected and deleted first, so the insertion replaces the old page instead
  // of adding to it.
  TESetSelect(0, MTELength(te), styled);
  TEDelete(styled);
  TEStyleInsert(text, length, styles, styled);
  if (!styles) {
    TextStyle plain{};
    plain.tsFont = kMonacoFont;
    plain.tsSize = 9;
    TESetSelect(0, length, styled);
    TESetStyle(doAll, &plain, false, styled);
  }
  // The caret goes to the top, and one redraw follows when text and styles are both in place;
  // TESetStyle was told not to draw.
  TESetSelect(0, 0, styled);
  RedrawTextEdit(wind, 1, nullptr);
}

void SetPlain(WindowPtr wind, const std::string& text) {
  SetPage(wind, text.data(), static_cast<int32_t>(text.size()), nullptr);
}

}  // namespace

// Sets HelpResource from the first source that works and leaves it alone on failure, so a later
// DoHelpInit tries again. The scope object puts the caller's resource file back on each way out.
short OpenHelpResource() {
  ResFileScope files;
  // The application's own resources may carry the help.
  if (ApplicationResource > 0) {
    UseResFile(ApplicationResource);
    Str255 name;
    CopyCStringToPascal("Help Indicator", name);
    // Only the marker's presence matters, so it is released at once; the application's file then
    // doubles as the help file.
    if (Handle mark = Get1NamedResource('help', name)) {
      ReleaseResource(mark);
      HelpResource = ApplicationResource;
      return 1;
    }
  }
  // Then the help file named after the version, in the application's folder only.
  char version[256];
  GetVersionNumber(version);
  // Cuts whatever follows the last digit: "12ab" becomes "12", while "12b3" stays whole.
  size_t n = std::strlen(version);
  while (n > 0 && !std::isdigit(static_cast<unsigned char>(version[n - 1]))) --n;
  version[n] = 0;
  char fileName[256];
  std::snprintf(fileName, sizeof fileName, Text(__sgm_hfnam, "Mentova %s Help"), version);
  Str255 pname;
  CopyCStringToPascal(fileName, pname);
  // Help is only read: the file is opened read-only.
  SInt16 ref = HOpenResFile(AppVRefNum, AppDirID, pname, fsRdPerm);
  if (ref <= 0) {
    // Last, a help file the user picks.
    FileRec chosen{};
    const OSType helpType = 'Mhlp';
    // The chooser reads its file types from a global, so the old list is kept and put back before
    // the result is looked at, whether or not a file was picked.
    NavTypeListHandle old = g_FileTypeList;
    g_FileTypeList = NewNavTypeList('****', 1, &helpType);
    const short picked = FindFile(Text(__sgm_plh, "Please locate the help file:"), &chosen);
    if (g_FileTypeList) DisposeHandle(reinterpret_cast<Handle>(g_FileTypeList));
    g_FileTypeList = old;
    if (!picked) return 0;
    FSSpec spec;
    // A failed conversion becomes -1, so it takes the same error path as a file that does not
    // open.
    ref = FileRecToFSSpec(&chosen, &spec) == noErr ? FSpOpenResFile(&spec, fsRdPerm) : -1;
    if (ref <= 0) {
      // Put back now, not at the end of the scope, so that the alert runs with the caller's
      // resource file current.
      UseResFile(files.saved());
      HelpError(__sgm_hfnf, "Unable to open the help file.", LogFP);
      return 0;
    }
  }
  HelpResource = ref;
  return 1;
}

// Each part is made only when missing, so the call costs little once all exist, and a part that
// failed is tried again next time. Callers must stop on 0, since the chapter menu or the window
// list may then be null.
short DoHelpInit() {
  if (!HelpResource && !OpenHelpResource()) return 0;
  if (!chapterMenu) {
    Handle data = InHelpFile([] { return Get1Resource('MENU', kChapterMenuID); });
    if (data) {
      // Building the menu can move memory, so the handle is locked while its contents are read
      // through a plain pointer.
      HLock(data);
      chapterMenu = NewMenuFromResourceData(reinterpret_cast<const UInt8*>(*data), GetHandleSize(data));
      HUnlock(data);
      ReleaseResource(data);
    }
    if (!chapterMenu) {
      HelpError(__sgm_hfnf, "Unable to open the help file.", LogFP);
      return 0;
    }
  }
  if (!helpWindows) helpWindows = InitZYMList(sizeof(HelpWindowRec), structure, 64);
  return helpWindows ? 1 : 0;
}

void OpenHelp(short skipDialog) {
  if (!DoHelpInit()) return;
  if (skipDialog) {
    OpenAPage(1, nullptr);
    return;
  }
  // Room for a full Pascal string of 255 characters and the closing NUL.
  char text[256];
  const short answer = DoHelpFindDialog(text, 1);
  // -1 asks for the first page and 1 for a search; 0, cancelled or no dialog, does nothing.
  if (answer == -1)
    OpenAPage(1, nullptr);
  else if (answer == 1)
    PerformHelpFind(text, FindFrontHelpWindow());
}

// Returns 1 for a search with the phrase in `text`, -1 for the first page, 0 when cancelled or
// when the dialog does not open. `text` needs 256 bytes. Inside the loop -2 means that no answer
// has been given yet.
short DoHelpFindDialog(char* text, short allowAnyPage) {
  text[0] = 0;
  DialogPtr dial = OpenADialog(kHelpFindDialogID, 0);
  if (!dial) return 0;
  keyMapping = kFindKeys;
  SetDItemText(dial, kTextItem, SearchString);
  SelectDialogItemText(dial, kTextItem, 0, 32767);
  if (!allowAnyPage) HideDialogItem(dial, kFirstPageItem);
  // The boxes work on local copies, so Cancel leaves the options as they were. The second is the
  // opposite of its option: "index only" against "search the text too".
  short newWindow = options.openNewPage ? 1 : 0;
  short indexOnly = options.helpSearchText ? 0 : 1;
  SetDItemValue(dial, kNewWindowItem, newWindow);
  SetDItemValue(dial, kIndexOnlyItem, indexOnly);
  ShowWindow(dial);
  short result = -2;
  while (result == -2) {
    int16_t hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    if (dialogHook) dialogHook(dial, hit);
    switch (hit) {
      case kFindItem: {
        Str255 t;
        GetDItemText(dial, kTextItem, t);
        // The whole Pascal string is kept, length byte included, so the next dialog opens with
        // this phrase.
        std::memcpy(SearchString, t, static_cast<size_t>(t[0]) + 1);
        std::memcpy(text, t + 1, t[0]);
        text[t[0]] = 0;
        result = 1;
        break;
      }
      case kCancelItem: result = 0; break;
      case kFirstPageItem:
        // Ignored while the item is hidden, so a caller that passed 0 for allowAnyPage does not
        // get -1.
        if (allowAnyPage) result = -1;
        break;
      case kNewWindowItem:
        newWindow = !newWindow;
        SetDItemValue(dial, kNewWindowItem, newWindow);
        break;
      case kIndexOnlyItem:
        indexOnly = !indexOnly;
        SetDItemValue(dial, kIndexOnlyItem, indexOnly);
        break;
      default: break;
    }
  }
  // Runs for the first-page answer as well as for a search; only Cancel skips the saving.
  if (result != 0) {
    options.openNewPage = newWindow;
    options.helpSearchText = indexOnly ? 0 : 1;
    SaveOptions(0);
  }
  CloseADialog(dial, kHelpFindDialogID);
  return result;
}

// Returns null for a window that is no help window. The pointer leads into the list's own storage,
// so do not keep it across adding or removing a record.
HelpWindowRec* HelpWindowOf(WindowPtr wind) {
  if (!helpWindows || !wind) return nullptr;
  for (SInt16 i = 0; i < helpWindows->count; ++i) {
    auto* rec = static_cast<HelpWindowRec*>(GetFromList(helpWindows, i));
    if (rec->wind == wind) return rec;
  }
  return nullptr;
}

WindowPtr FindFrontHelpWindow() {
  for (WindowPtr w = FrontWindow(); w; w = GetNextWindow(w))
    if (HelpWindowOf(w)) return w;
  return nullptr;
}

// Shows chapter `which` in `wind`, or in a new window when `wind` is null or no help window.
// Returns the window used, or null when the number is out of range or no window could be made.
WindowPtr OpenAPage(short which, WindowPtr wind) {
  if (!DoHelpInit() || which < 1 || which > CountMenuItems(chapterMenu)) return nullptr;
  HelpWindowRec* rec = HelpWindowOf(wind);
  if (!rec) {
    SInt16 number = 1;
    // Finds the lowest free number. The scan restarts after each clash, because an earlier record
    // may hold the next number: with 2 and 1 listed in that order, 1 clashes, then 2 on the second
    // scan, and 3 is free.
    for (bool taken = true; taken; ) {
      taken = false;
      for (SInt16 i = 0; i < helpWindows->count; ++i)
        if (static_cast<HelpWindowRec*>(GetFromList(helpWindows, i))->number == number) {
          taken = true;
          ++number;
          break;
        }
    }
    FileRec file{};
    std::snprintf(file.name, sizeof file.name, Text(__sgm_helti, "Help %d"), int{number});
    file.vRefNum = 0;
    file.parID = 1;
    wind = OpenEditor(&file, E_HELP, 1, static_cast<short>(kHelpPositionBase + number));
    if (!wind) return nullptr;
    // The section starts at 0, which no chapter has, so the test for an unchanged chapter below
    // cannot skip the first loading.
    HelpWindowRec fresh{wind, number, 0, 0, 0, nullptr};
    if (AddToZYMList(helpWindows, &fresh, 0) < 0) {
      CloseEditor(wind);
      return nullptr;
    }
    // Replaced so that closing the window by any route through its procedures also frees its hits
    // and its record.
    WindowProcs(wind)->CloseProc = CloseHelpWindow;
    SetButtons(wind, false, false);
    // Fetched again because the list holds its own copy of `fresh`; changes to the local one would
    // be lost.
    rec = HelpWindowOf(wind);
  }
  // The chapter is already there: the window comes forward with its text and scroll position
  // untouched. Stepping between hits on one page relies on this.
  if (rec->section == which) {
    SelectWindow(wind);
    return wind;
  }
  // Set before the header is drawn, since DrawHelpTitle takes the chapter's name from it.
  rec->section = which;
  const std::string name = ChapterName(which);
  DrawEditorHeader(wind, 1, 0);
  SetUpWatchCursor();
  // The index page is composed from the menu and the phrase list; other chapters are loaded as
  // stored.
  if (SameNoCase(name.c_str(), "Index"))
    DisplayIndex(wind);
  else
    LoadInStyle(name.c_str(), wind);
  EndWatchCursor();
  ResetScrolls(wind, 1, 0);
  MTESetSelect(0, 0, EditorText(wind));
  SelectWindow(wind);
  return wind;
}

short LoadInStyle(const char* name, WindowPtr wind) {
  Handle page = PageOf(name);
  if (!page) return 0;
  SInt16 id = 0;
  ResType type;
  Str255 resName;
  GetResInfo(page, &id, &type, resName);
  // A page's styles carry the same resource ID as its text. Without any, `styles` is null and
  // SetPage falls back to plain text.
  Handle styles = InHelpFile([&] { return Get1Resource('styl', id); });
  // SetPage works from a plain pointer while TextEdit allocates memory, so the page must not move
  // until it is done.
  HLock(page);
  SetPage(wind, *page, GetHandleSize(page), reinterpret_cast<StScrpHandle>(styles));
  HUnlock(page);
  ReleaseResource(page);
  if (styles) ReleaseResource(styles);
  return 1;
}

// Converts the stored index into IndexRec records once and keeps them in `Index`. After a failure
// the message appears and a later call tries again. The chapter menu must exist by then, as
// records are checked against its item count and without it all are dropped.
short LoadIndex() {
  if (Index) return 1;
  Handle data = InHelpFile([] { return Get1Resource('indx', kHelpIndexID); });
  ZYMList stored = nullptr;
  if (data) {
    HLock(data);
    stored = RestoreListWithLength(*data, GetHandleSize(data));
    HUnlock(data);
    ReleaseResource(data);
  }
  // A list of another kind or record size would be misread by the fixed offsets below, so it is
  // treated as missing.
  if (!stored || list_internal::IsTextList(stored) || stored->size != kIndexArchiveSize) {
    if (stored) KillList(stored);
    HelpError(__sgm_helimis, "The help index is missing.", LogFP);
    return 0;
  }
  Index = InitZYMList(sizeof(IndexRec), structure, 64);
  const SInt16 chapters = chapterMenu ? CountMenuItems(chapterMenu) : 0;
  for (SInt16 i = 0; Index && i < stored->count; ++i) {
    const auto* bytes = static_cast<const unsigned char*>(GetFromList(stored, i));
    IndexRec rec{};
    // A phrase without its NUL ends at 59 characters.
    std::memcpy(rec.phrase, bytes, kPhraseRoom - 1);
    rec.phrase[kPhraseRoom - 1] = 0;
    rec.section = Big16(bytes + kPhraseRoom);
    // Positions are unsigned although Big16 is signed: 0x9C40 reads as -25536, and the cast
    // restores 40000.
    rec.startPos = static_cast<UInt16>(Big16(bytes + kPhraseRoom + 2));
    rec.endPos = static_cast<UInt16>(Big16(bytes + kPhraseRoom + 4));
    if (rec.section < 1 || rec.section > chapters) continue;  // no such chapter
    // A reversed range becomes a caret at its start.
    if (rec.endPos < rec.startPos) rec.endPos = rec.startPos;
    AddToZYMList(Index, &rec, 0);
  }
  KillList(stored);
  return Index ? 1 : 0;
}

void DisplayIndex(WindowPtr wind) {
  // The result is not needed: without an index the sections are still listed and the phrases left
  // out.
  LoadIndex();
  std::string text = Text(__sgm_sectsr, "Sections of the help:\r");
  const SInt16 items = CountMenuItems(chapterMenu);
  char buf[80];
  // The menu's last two items are not listed. Dividers are skipped but still counted, so the
  // printed numbers stay the menu's own and agree with those after the phrases: items 1, 2, a
  // divider and 4 print as 1, 2, 4.
  for (SInt16 i = 1; i <= items - 2; ++i) {
    const std::string name = ChapterName(i);
    if (!name.empty() && name[0] == '-') continue;
    std::snprintf(buf, sizeof buf, "%2hd - ", i);
    text += "\r    ";
    text += buf;
    text += name;
  }
  text += "\r\r";
  for (SInt16 i = 0; Index && i < Index->count; ++i) {
    const auto* rec = static_cast<const IndexRec*>(GetFromList(Index, i));
    std::snprintf(buf, sizeof buf, "  (%hd)\r", static_cast<short>(rec->section));
    text += rec->phrase;
    text += buf;
  }
  SetPlain(wind, text);
}

// Ranges that merely touch count as one place: 10 to 15 and 15 to 20 do, 10 to 15 and 16 to 20 do
// not.
bool ReferenceSamePlace(const ReferenceRec& one, const ReferenceRec& two) {
  return one.section == two.section && one.startPos <= two.endPos && two.startPos <= one.endPos;
}

bool ReferenceOrder(const ReferenceRec& one, const ReferenceRec& two) {
  // Whole-phrase index hits (1) come first, then phrases containing the text (0), then hits in the
  // pages (-1); within a kind they follow the help's own order.
  if (one.exact != two.exact) return one.exact > two.exact;
  if (one.section != two.section) return one.section < two.section;
  return one.startPos < two.startPos;
}

void PerformHelpFind(const char* lookFor, WindowPtr wind) {
  if (!DoHelpInit()) return;
  LoadIndex();
  const std::string text(lookFor, std::min<size_t>(std::strlen(lookFor), kMaxSearch));
  std::vector<ReferenceRec> hits;
  SetUpWatchCursor();
  // The first pass takes phrases equal to the text, the second those containing it. AddHit keeps
  // the earlier of two hits at one place, so an exact match is not replaced by a weaker one. Empty
  // text finds nothing and ends in the message below.
  for (int pass = 1; pass >= 0 && !text.empty(); --pass) {
    for (SInt16 i = 0; Index && i < Index->count; ++i) {
      const auto* rec = static_cast<const IndexRec*>(GetFromList(Index, i));
      const bool match = pass ? SameNoCase(rec->phrase, text.c_str()) : ContainsNoCase(rec->phrase, text);
      if (match) AddHit(&hits, {static_cast<SInt8>(pass), rec->section, rec->startPos, rec->endPos});
    }
  }
  if (options.helpSearchText && !text.empty()) {
    // Running backwards does no harm, as the sort below puts the sections in order. Unlike the
    // index passes, this search respects case.
    for (SInt16 c = CountMenuItems(chapterMenu); c >= 1; --c) {
      Handle page = PageOf(ChapterName(c));
      if (!page) continue;
      const std::string body(*page, static_cast<size_t>(GetHandleSize(page)));
      ReleaseResource(page);
      // Moves on by one character, and AddHit drops what touches an earlier hit: "ab" in "abab"
      // gives 0 to 2, then 2 to 4, which is dropped.
      for (size_t at = body.find(text); at != std::string::npos; at = body.find(text, at + 1))
        AddHit(&hits, {-1, c, static_cast<SInt32>(at), static_cast<SInt32>(at + text.size())});
    }
  }
  EndWatchCursor();
  std::stable_sort(hits.begin(), hits.end(), ReferenceOrder);
  if (hits.empty()) {
    char message[256];
    std::snprintf(message, sizeof message, Text(__sgm_nohelp, "\"%.100s\" was not found in the help."), text.c_str());
    MsgPrint(Text(__sgm_sorhea, "Help Search"), 12, message, ALLOW_OK | OK_DEFAULT, nullptr);
    return;
  }
  WindowPtr shown = OpenAPage(static_cast<short>(hits[0].section), options.openNewPage ? nullptr : wind);
  if (!shown) return;
  ShowHit(shown, hits[0]);
  HelpWindowRec* rec = HelpWindowOf(shown);
  // A reused window may still hold the list of its previous search. With a single new hit no list
  // is kept, and both buttons stay off.
  FreeHits(rec);
  SetButtons(shown, false, false);
  if (hits.size() >= 2) {
    // nextsCount is 16 bits wide, so the list is capped at its largest value.
    const size_t count = std::min<size_t>(hits.size(), 32767);
    rec->nextsList = reinterpret_cast<ReferenceRec*>(NewPtr(static_cast<Size>(count * sizeof(ReferenceRec))));
    // Without memory the first hit is still shown; there is just nothing to step through.
    if (!rec->nextsList) return;
    std::copy_n(hits.begin(), count, rec->nextsList);
    rec->nextsCount = static_cast<SInt16>(count);
    SetButtons(shown, false, true);
  }
}

void HelpFindNext(WindowPtr wind) {
  HelpWindowRec* rec = HelpWindowOf(wind);
  if (!rec || !rec->nextsList || rec->nextsPos >= rec->nextsCount - 1) return;
  ++rec->nextsPos;
  // With 3 hits, stepping from position 1 to 2 turns Next off, as 2 is the last; Previous is on
  // after any step forward.
  SetButtons(wind, true, rec->nextsPos < rec->nextsCount - 1);
  ShowNthHit(wind, rec);
}

void HelpFindPrev(WindowPtr wind) {
  HelpWindowRec* rec = HelpWindowOf(wind);
  if (!rec || !rec->nextsList || rec->nextsPos <= 0) return;
  // Position 0 is the hit PerformHelpFind showed, so Previous goes off on reaching it; Next is on,
  // as a later hit was just left.
  --rec->nextsPos;
  SetButtons(wind, rec->nextsPos > 0, true);
  ShowNthHit(wind, rec);
}

void DoHelpKey(WindowPtr wind, EventRecord* event) {
  HelpWindowRec* rec = HelpWindowOf(wind);
  const char key = static_cast<char>(event->message & charCodeMask);
  const bool hasNext = rec && rec->nextsList && rec->nextsPos < rec->nextsCount - 1;
  const bool hasPrev = rec && rec->nextsList && rec->nextsPos > 0;
  // 13 is Return and 3 is Enter. A step that is not possible beeps, like any other key.
  if ((key == 13 || key == 3 || key == 'n') && hasNext)
    HelpFindNext(wind);
  else if (key == 'p' && hasPrev)
    HelpFindPrev(wind);
  else
    SysBeep(1);
}

void ChapterMenuSelect(WindowPtr wind, Point) {
  HelpWindowRec* rec = HelpWindowOf(wind);
  if (!rec || !chapterMenu) return;
  Rect box = kChapterBox;
  // Inverting a second time after the choice restores the box, so the two calls must stay paired.
  InvertRect(&box);
  Point corner{box.bottom, box.left};
  LocalToGlobal(&corner);
  // A pop-up menu must be in the menu list while it is tracked, and -1 puts it there without a
  // title in the bar. DeleteMenu takes it out again but does not dispose of it.
  InsertMenu(chapterMenu, -1);
  const SInt32 choice = PopUpMenuSelect(chapterMenu, corner.v, corner.h, rec->section);
  InvertRect(&box);
  DeleteMenu(kChapterMenuID);
  EnableMenuItem(chapterMenu, 1);
  // The item is in the low word and is 0 when nothing was chosen. Option opens the chapter in a
  // new window.
  const short item = static_cast<short>(choice & 0xFFFF);
  if (item > 0) OpenAPage(item, (GetCurrentKeyModifiers() & optionKey) ? nullptr : wind);
}

// In an ordinary window the selection is offered in the find dialog; in a help window, or with
// Shift, it is searched for at once. Option sends the result to a new window.
void DoHelpOnSelection(WindowPtr wind) {
  if (!DoHelpInit()) return;
  MTEHandle te = EditorText(wind);
  if (!te) return;
  const int32_t start = MTESelStart(te);
  const int32_t length = std::min<int32_t>(MTESelEnd(te) - start, kSelectionRoom);
  std::string text(*reinterpret_cast<Handle>(MTEGetText(te)) + start, static_cast<size_t>(std::max(0, length)));
  const EventModifiers mods = GetCurrentKeyModifiers();
  const bool isHelp = HelpWindowOf(wind) != nullptr;
  if (!isHelp && !(mods & shiftKey)) {
    CopyCStringToPascal(text.c_str(), SearchString);
    OpenHelp(0);
    return;
  }
  // Turned off for this search, because PerformHelpFind would otherwise pass over `target` and
  // open a new window; the user's setting returns afterwards.
  const short saved = options.openNewPage;
  options.openNewPage = 0;
  WindowPtr target = (mods & optionKey) ? nullptr : isHelp ? wind : FindFrontHelpWindow();
  PerformHelpFind(text.c_str(), target);
  options.openNewPage = saved;
}

short CloseHelpWindow(WindowPtr wind) {
  if (HelpWindowRec* rec = HelpWindowOf(wind)) {
    FreeHits(rec);
    // The records lie one after another in the list, so the distance from the first is the index
    // to remove. The hits go first, as only the record points to them.
    const SInt16 at = static_cast<SInt16>(rec - static_cast<HelpWindowRec*>(GetFromList(helpWindows, 0)));
    RemoveListItem(helpWindows, at);
  }
  return CloseEditor(wind);
}

void DrawHelpTitle(WindowPtr wind) {
  HelpWindowRec* rec = HelpWindowOf(wind);
  if (!rec) return;
  const std::string name = ChapterName(rec->section);
  // Draws at the pen's present place and in the port's present font, so the caller sets both
  // beforehand.
  DrawText(name.data(), 0, static_cast<int16_t>(name.size()));
}

namespace help_test {
void SetDialogHook(void (*hook)(DialogPtr dial, short hit)) { dialogHook = hook; }

void Reset() {
  // Entry 0 is taken each time, since closing a window removes its record and the next one moves
  // up.
  while (helpWindows && helpWindows->count > 0)
    CloseHelpWindow(static_cast<HelpWindowRec*>(GetFromList(helpWindows, 0))->wind);
  if (helpWindows) KillList(helpWindows);
  helpWindows = nullptr;
  if (Index) KillList(Index);
  Index = nullptr;
  if (chapterMenu) DisposeMenu(chapterMenu);
  chapterMenu = nullptr;
  // The application's own resource file may be serving as help and must stay open for the rest of
  // the program.
  if (HelpResource > 0 && HelpResource != ApplicationResource) CloseResFile(HelpResource);
  HelpResource = 0;
  SearchString[0] = 0;
}
}  // namespace help_test
