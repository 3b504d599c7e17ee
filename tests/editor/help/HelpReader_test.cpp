// The help reader over a small help file of the application folder: the
// numbered windows, the chapters and the index page, the search with its
// order, its overlaps and Next and Previous, damaged index records, and
// the find dialog driven by its key equivalents.
#include "editor/help/HelpReader.h"

#include <strings.h>

#include <cctype>
#include <filesystem>
#include <sstream>

#include "editor/EditorTestSupport.h"
#include "foundations/lists/ListUtils.h"
#include "platform/events/InputDriver.h"
#include "platform/menus/MenuInternal.h"
#include "toolkit/dialogs/DialogItems.h"
#include "platform/screen/Screen.h"
#include "platform/text/PascalStrings.h"
#include "shell/events/EventLoop.h"
#include "shell/startup/Startup.h"

namespace {

// One index entry as a test states it. Archive turns it into a 66-byte record: 60 bytes of phrase,
// then section, start and end in two bytes each.
struct Phrase {
  std::string text;  // up to 60 bytes; 60 leaves out the NUL
  int section, start, end;
};

// The tests' offsets count bytes in these two texts, so a change of wording moves them. In
// kScripts "entries" is [13, 20), the lower-case "script" starts at 28, and the length is 53.
const std::string kBasics = "Basics of writing a script file.\rA script has entries.\r";
const std::string kScripts = "Scripts hold entries.\rEvery script is read at start.\r";

class HelpTest : public EditorTest {
 protected:
  // The reader keeps its file, windows and index in globals, so they are reset before a test as
  // well as after it.
  void SetUp() override {
    EditorTest::SetUp();
    help_test::Reset();
    input = std::make_unique<InputDriver>();
  }
  void TearDown() override {
    // The hook goes first, so that nothing in the tear-down can call into a finished test. The
    // input driver is released before the base class cleans up.
    help_test::SetDialogHook(nullptr);
    help_test::Reset();
    input.reset();
    EditorTest::TearDown();
  }

  // The file name the reader looks for in the application folder.
  static std::string HelpFileName() {
    char version[256];
    GetVersionNumber(version);
    // Finds the end of the last digit and cuts the rest: "1.2b" would become "1.2". A version
    // without digits ends up empty.
    size_t n = std::strlen(version);
    while (n > 0 && !std::isdigit(static_cast<unsigned char>(version[n - 1]))) --n;
    version[n] = 0;
    char name[256];
    std::snprintf(name, sizeof name, ConstantString(ZYM_SHELL_MESSAGES, __sgm_hfnam, "Mentova %s Help"), version);
    return name;
  }
  // 'indx' bytes as the archive of 66-byte records.
  static std::string Archive(const std::vector<Phrase>& phrases) {
    ZYMList list = InitZYMList(kIndexArchiveSize, structure, 8);
    for (const Phrase& p : phrases) {
      // The record starts zeroed, so a phrase below 60 bytes gets its NUL from here. One of 60 or
      // more fills the field and has none, which the damaged-record test relies on.
      unsigned char item[kIndexArchiveSize] = {};
      std::memcpy(item, p.text.data(), std::min<size_t>(p.text.size(), 60));
      const int fields[] = {p.section, p.start, p.end};
      // Numbers are stored high byte first: section at 60, start at 62, end at 64. A start of 300
      // would give the bytes 01 and 2C.
      for (int i = 0; i < 3; ++i) {
        item[60 + 2 * i] = static_cast<unsigned char>(fields[i] >> 8);
        item[61 + 2 * i] = static_cast<unsigned char>(fields[i]);
      }
      AddToZYMList(list, item, 0);
    }
    Handle h = ArchiveList(list);
    // The bytes are copied out before the handle is disposed. Handle and list both belong to this
    // function and are released here.
    std::string bytes(*h, static_cast<size_t>(GetHandleSize(h)));
    DisposeHandle(h);
    KillList(list);
    return bytes;
  }
  static std::string Hex(const std::string& bytes) {
    std::ostringstream out;
    char b[4];
    // Starts a new hex line after each 32 bytes. The cast to unsigned char keeps bytes from 80 up
    // at two digits; a negative value would print as eight and be cut to fit b.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i % 32 == 0) out << (i ? "\n  hex " : "  hex ");
      std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(bytes[i]));
      out << b;
    }
    return out.str() + "\n";
  }
  // Writes a carriage return as the two characters of its escape. Other characters pass unchanged,
  // so the text must hold no quotes or backslashes.
  static std::string Quoted(const std::string& text) {
    std::string q;
    for (char c : text) q += c == '\r' ? std::string("\\r") : std::string(1, c);
    return "\"" + q + "\"";
  }
  // The help file of a test: chapters Basics, Scripts, a separator and Index.
  void WriteHelp(const std::string& indexBytes) {
    // The chapter number is the menu item number: 1 Basics, 2 Scripts, 3 the separator, 4 Index.
    // The text of chapter n is the TEXT resource 199 + n, so 200 and 201 here.
    std::string d =
        "resource 'MENU' 100\n  title \"Chapters\"\n  item \"Basics\"\n  item \"Scripts\"\n  separator\n"
        "  item \"Index\"\nend\n"
        "resource 'TEXT' 200 \"Basics\"\n  " + Quoted(kBasics) + "\nend\n"
        "resource 'TEXT' 201 \"Scripts\"\n  " + Quoted(kScripts) + "\nend\n";
    if (!indexBytes.empty()) d += "resource 'indx' 128\n" + Hex(indexBytes) + "end\n";
    const std::string path = root + "/fixture-help.rsrc";
    WriteResources(path, d);
    // The application's own help would be found first: this file stands in.
    HelpResource = OpenResFilePath(path.c_str(), fsRdPerm);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_GT(HelpResource, 0);
  }
  void StandardHelp() {
    // Made for the searches: "script" has one equal phrase and one containing it, "entry" one
    // equal and two containing it, and "entries" a single hit. The last range, [50, 59), runs past
    // the 53 bytes of Scripts on purpose.
    WriteHelp(Archive({{"script", 2, 0, 7},
                       {"a script file", 1, 19, 32},
                       {"entries", 2, 13, 20},
                       {"entry", 1, 40, 45},
                       {"entry list", 2, 30, 40},
                       {"the entry", 2, 50, 59}}));
  }
  static std::string Title(WindowPtr w) {
    Str255 t;
    GetWTitle(w, t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  static bool Active(ControlHandle c) { return GetControlHilite(c) != kControlInactive; }
  // Help windows use the editor record's save button as Previous and, below, its eval button as
  // Next.
  static bool PrevOn(WindowPtr w) { return Active(EditorOf(w)->saveButton); }
  static bool NextOn(WindowPtr w) { return Active(EditorOf(w)->evalButton); }
  static std::string Shot(const char* name) {
    const std::filesystem::path dir = std::filesystem::path(MENTOVA_BUILD_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }

  std::unique_ptr<InputDriver> input;
};

TEST_F(HelpTest, WindowsTakeTheLowestFreeNumber) {
  StandardHelp();
  ASSERT_EQ(DoHelpInit(), 1);
  const SInt16 file = HelpResource;
  WindowPtr one = OpenAPage(1, nullptr);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(Title(one), "Help 1");
  EXPECT_EQ(Text(one), kBasics);
  EXPECT_EQ(EditorOf(one)->type, E_HELP);
  EXPECT_EQ(EditorOf(one)->posRecID, -(kHelpPositionBase + 1)) << "no stored place yet";
  WindowPtr two = OpenAPage(2, nullptr);
  EXPECT_EQ(Title(two), "Help 2");
  EXPECT_EQ(Text(two), kScripts);
  // A second call must succeed without opening the file again, so the file number stays the same.
  EXPECT_EQ(DoHelpInit(), 1);
  EXPECT_EQ(HelpResource, file) << "the open help file is reused";
  EXPECT_EQ(WindowProcs(one)->CloseProc(one), 1);
  EXPECT_EQ(HelpWindowOf(one), nullptr);
  // Closing the first window freed number 1, so the new one becomes "Help 1" while "Help 2" stays
  // open; the count is 2 again.
  WindowPtr again = OpenAPage(2, nullptr);
  EXPECT_EQ(Title(again), "Help 1");
  EXPECT_EQ(helpWindows->count, 2);
  EXPECT_EQ(OpenAPage(9, nullptr), nullptr) << "no such chapter";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(HelpTest, TheChapterShownOnlyComesForward) {
  StandardHelp();
  WindowPtr one = OpenAPage(1, nullptr);
  WindowPtr two = OpenAPage(2, nullptr);
  ASSERT_EQ(FrontWindow(), two);
  // The selection is a marker: loading the page again would put it back to 0, as happens below
  // when chapter 2 replaces chapter 1.
  Select(one, 5, 9);
  EXPECT_EQ(OpenAPage(1, one), one);
  EXPECT_EQ(FrontWindow(), one);
  EXPECT_EQ(Start(one), 5) << "not loaded again";
  EXPECT_EQ(OpenAPage(2, one), one);
  EXPECT_EQ(Text(one), kScripts);
  EXPECT_EQ(Start(one), 0);
  EXPECT_EQ(HelpWindowOf(one)->section, 2);
}

TEST_F(HelpTest, TheIndexPageListsChaptersThenPhrases) {
  // The phrases are given out of alphabetical order, and the page is expected to keep the order of
  // the records.
  WriteHelp(Archive({{"script", 2, 0, 7}, {"entries", 1, 3, 9}}));
  WindowPtr w = OpenAPage(4, nullptr);
  ASSERT_NE(w, nullptr);
  // The chapters come with their menu numbers, the phrases with their chapter in brackets. The
  // separator and the Index item are not listed.
  EXPECT_EQ(Text(w), std::string(ConstantString(ZYM_SHELL_MESSAGES, __sgm_sectsr, "")) +
                         "\r     1 - Basics\r     2 - Scripts\r\rscript  (2)\rentries  (1)\r");
  EXPECT_EQ(SaveScreenPNG(Shot("help-index.png").c_str()), noErr);
}

TEST_F(HelpTest, ExactPhrasesComeFirstThenPartsThenFullTextAndOverlapsCountOnce) {
  StandardHelp();
  // Adds hits from the page texts to those from the index phrases.
  options.helpSearchText = 1;
  PerformHelpFind("script", nullptr);
  WindowPtr w = FindFrontHelpWindow();
  ASSERT_NE(w, nullptr);
  HelpWindowRec* rec = HelpWindowOf(w);
  ASSERT_NE(rec->nextsList, nullptr);
  const auto at = [](const std::string& page, const char* what, size_t from = 0) {
    return static_cast<SInt32>(page.find(what, from));
  };
  // Each row is exact, section and start: 1 for an equal phrase, 0 for a phrase containing the
  // text, -1 for a full-text hit. The "script" at 20 in Basics lies inside [19, 32) and is
  // dropped, so the hit kept there is the one at 35.
  const std::vector<std::tuple<int, int, int>> want = {
      {1, 2, 0},                                        // the phrase "script"
      {0, 1, 19},                                       // "a script file"
      {-1, 1, at(kBasics, "script", 25)},               // the first one lies in "a script file"'s range
      {-1, 2, at(kScripts, "script")},                  // "Scripts" differs in case
  };
  // Must hold before the loop, which reads as many entries from nextsList as want has.
  ASSERT_EQ(rec->nextsCount, static_cast<SInt16>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rec->nextsList[i].exact, std::get<0>(want[i])) << i;
    EXPECT_EQ(rec->nextsList[i].section, std::get<1>(want[i])) << i;
    EXPECT_EQ(rec->nextsList[i].startPos, std::get<2>(want[i])) << i;
  }
  EXPECT_EQ(rec->section, 2) << "the first hit's chapter";
  EXPECT_EQ(Start(w), 0);
  // The selection is the range stored with the phrase, 7 bytes over "Scripts", not the 6 letters
  // searched for.
  EXPECT_EQ(End(w), 7);
  EXPECT_EQ(SaveScreenPNG(Shot("help-window.png").c_str()), noErr);
}

TEST_F(HelpTest, NextAndPreviousWalkTheHits) {
  StandardHelp();
  options.helpSearchText = 0;
  PerformHelpFind("entries", nullptr);
  WindowPtr w = FindFrontHelpWindow();
  ASSERT_NE(w, nullptr);
  // With a single hit there is nothing to walk, so no list is kept and both buttons are off.
  EXPECT_EQ(HelpWindowOf(w)->nextsList, nullptr) << "one hit";
  EXPECT_FALSE(PrevOn(w));
  EXPECT_FALSE(NextOn(w));

  // The phrases are compared without regard to case. The hits are "entry" in chapter 1, then
  // "entry list" and "the entry" in chapter 2.
  PerformHelpFind("ENTRY", w);
  HelpWindowRec* rec = HelpWindowOf(w);
  ASSERT_EQ(rec->nextsCount, 3);
  EXPECT_EQ(rec->section, 1) << "the exact phrase first";
  EXPECT_FALSE(PrevOn(w));
  EXPECT_TRUE(NextOn(w));
  // Moves from hit 0 to hit 1 of three, the one place where both buttons are on. The n key below
  // then goes on to hit 2.
  HelpFindNext(w);
  EXPECT_TRUE(PrevOn(w));
  EXPECT_TRUE(NextOn(w));
  EventRecord key{};
  key.what = keyDown;
  key.message = 'n';
  DoHelpKey(w, &key);
  EXPECT_EQ(rec->nextsPos, 2);
  EXPECT_FALSE(NextOn(w));
  EXPECT_TRUE(PrevOn(w));
  EXPECT_EQ(rec->section, 2);
  // The stored range is [50, 59) but the page has 53 bytes, so the selection must end at 53.
  const int32_t length = static_cast<int32_t>(kScripts.size());
  EXPECT_EQ(Start(w), 50);
  EXPECT_EQ(End(w), length) << "a range beyond its page ends with the page";
  DoHelpKey(w, &key);
  EXPECT_EQ(rec->nextsPos, 2) << "no hit after the last";
  key.message = 'p';
  // The p key goes from hit 2 to 1 and HelpFindPrev from 1 to 0: key and call take the same steps.
  DoHelpKey(w, &key);
  HelpFindPrev(w);
  EXPECT_EQ(rec->nextsPos, 0);
  EXPECT_FALSE(PrevOn(w));
  EXPECT_TRUE(NextOn(w));
}

TEST_F(HelpTest, ALongSearchTextIsCutAndNoHitIsReported) {
  const std::string phrase(59, 'q');
  WriteHelp(Archive({{phrase, 1, 0, 3}}));
  // The search text is cut to 59 characters, the longest phrase a 60-byte field can hold with its
  // NUL. What is left equals the stored phrase.
  PerformHelpFind((phrase + "tail beyond fifty-nine").c_str(), nullptr);
  WindowPtr w = FindFrontHelpWindow();
  ASSERT_NE(w, nullptr) << "the first 59 characters equal the phrase";
  EXPECT_EQ(messages.count(), 0u);

  PerformHelpFind("zebra", w);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, ConstantString(ZYM_SHELL_MESSAGES, __sgm_sorhea, ""));
  EXPECT_EQ(messages.last().icon, 12);
  EXPECT_NE(messages.last().text.find("\"zebra\""), std::string::npos) << messages.last().text;
}

TEST_F(HelpTest, DamagedIndexRecordsAreReadSafely) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> phrases;  // what the index keeps
    bool missing;
  };
  const std::string full(60, 'x');
  // One record has 66 bytes, so with 10 cut off the end the archive can no longer hold it whole.
  std::string truncated = Archive({{"script", 1, 0, 3}});
  truncated.resize(truncated.size() - 10);
  // The menu has four items, so chapters 9 and 0 are outside it while "kept" survives. The last
  // string is built with its length, 11, because a zero byte inside it would otherwise end it
  // early.
  const std::vector<Case> cases = {
      {"a phrase without its NUL ends at 59", Archive({{full, 1, 0, 3}}), {std::string(59, 'x')}, false},
      {"a chapter outside the menu is skipped", Archive({{"gone", 9, 0, 3}, {"zero", 0, 0, 1}, {"kept", 2, 0, 1}}),
       {"kept"}, false},
      {"a truncated archive", truncated, {}, true},
      {"bytes that are no archive", std::string("\x7F\xFF\x00\x01garbage", 11), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    help_test::Reset();
    messages.clear();
    WriteHelp(c.bytes);
    // A damaged index does not stop the help from opening; it is LoadIndex that returns 0 and
    // causes the message.
    ASSERT_EQ(DoHelpInit(), 1);
    EXPECT_EQ(LoadIndex(), c.missing ? 0 : 1);
    std::vector<std::string> got;
    // Index can be null after a failed load, so the loop tests it before reading the count.
    for (SInt16 i = 0; Index && i < Index->count; ++i) got.emplace_back(static_cast<IndexRec*>(GetFromList(Index, i))->phrase);
    EXPECT_EQ(got, c.phrases);
    const bool told = !messages.all().empty() &&
                      messages.last().text == ConstantString(ZYM_SHELL_MESSAGES, __sgm_helimis, "");
    EXPECT_EQ(told, c.missing);
  }
}

// The find dialog through its key equivalents: typing replaces the preset
// text, Command-N and Command-K toggle, Command-F finds.
TEST_F(HelpTest, TheFindDialogAnswersItsKeysAndSavesItsSwitches) {
  StandardHelp();
  ASSERT_EQ(DoHelpInit(), 1);
  // The preset stands in the dialog's field. The result below is "entry" and not "oldentry", so
  // the typing has replaced it.
  CopyCStringToPascal("old", SearchString);
  options.openNewPage = 0;
  options.helpSearchText = 0;
  // Static, because the hook is a lambda without captures and could not reach an ordinary local.
  // It is emptied first, as it outlives a single run of the test.
  static std::vector<short> hits;
  hits.clear();
  help_test::SetDialogHook([](DialogPtr, short hit) {
    if (hit == 1) {
      DrawDialog(FrontWindow());
      SaveScreenPNG(Shot("help-find-dialog.png").c_str());
    }
    hits.push_back(hit);
  });
  // DoHelpFindDialog does not return until the dialog ends, so the whole input is queued
  // beforehand, one key per tick, with Command-F last to end it.
  UInt32 t = TickCount() + 2;
  for (char c : std::string("entry")) {
    UInt8 code = 0;
    UInt16 mods = 0;
    ASSERT_TRUE(USLayoutKeyForCharacter(static_cast<UInt8>(c), &code, &mods));
    input->PressKey(code, 0, t++);
  }
  UInt8 n = 0, k = 0, f = 0;
  UInt16 m = 0;
  USLayoutKeyForCharacter('n', &n, &m);
  USLayoutKeyForCharacter('k', &k, &m);
  USLayoutKeyForCharacter('f', &f, &m);
  input->PressKey(n, cmdKey, t++);
  input->PressKey(k, cmdKey, t++);
  input->PressKey(f, cmdKey, t++);
  char text[256];
  EXPECT_EQ(DoHelpFindDialog(text, 1), 1);
  EXPECT_EQ(std::string(text), "entry");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(SearchString + 1), SearchString[0]), "entry");
  EXPECT_EQ(options.openNewPage, 1);
  // The box is the opposite of the option: helpSearchText 0 shows as index only, and one Command-K
  // turns it to 1.
  EXPECT_EQ(options.helpSearchText, 1) << "index only was on and is now off";
  EXPECT_EQ(hits.back(), 1);

  // Command-O: the first page, the switches written back too.
  USLayoutKeyForCharacter('o', &n, &m);
  input->PressKey(n, cmdKey, TickCount() + 2);
  EXPECT_EQ(DoHelpFindDialog(text, 1), -1);
  // Command-period cancels and keeps the options.
  options.openNewPage = 0;
  USLayoutKeyForCharacter('.', &n, &m);
  // Command-K changes the box, but the cancel that follows drops the change, so helpSearchText
  // stays 1.
  input->PressKey(k, cmdKey, TickCount() + 2);
  input->PressKey(n, cmdKey, TickCount() + 3);
  EXPECT_EQ(DoHelpFindDialog(text, 1), 0);
  EXPECT_EQ(options.helpSearchText, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(SearchString + 1), SearchString[0]), "entry");
}

// The chapter pop-up of the header: a chosen chapter shows in the same
// window, or with Option held in a new one.
TEST_F(HelpTest, TheChapterPopUpOpensANewWindowWithOption) {
  StandardHelp();
  WindowPtr w = OpenAPage(1, nullptr);
  ASSERT_NE(w, nullptr);
  // Plays a whole press, drag and release on the pop-up. The move and the release are queued with
  // later ticks before ChapterMenuSelect runs, since it tracks the mouse until the button is up.
  const auto choose = [&](short item, bool option) {
    SetPort(w);
    Point corner{17, 5};
    LocalToGlobal(&corner);
    const short current = HelpWindowOf(w)->section;
    // The pop-up opens with the current chapter at the corner, so the target is the distance
    // between the two item tops, plus 8 to land inside the item. From chapter 1, item 2 lies below
    // the corner; from chapter 2, item 1 lies above it.
    const Point on{static_cast<short>(corner.v - menus_internal::ItemTop(chapterMenu, current, 0) +
                                      menus_internal::ItemTop(chapterMenu, item, 0) + 8),
                   static_cast<short>(corner.h + 20)};
    // Option stays down while the menu tracks and is released afterwards, so that it does not
    // affect a later choice.
    if (option) input->HoldKey(58);
    const UInt32 t = TickCount();
    input->MouseDown(Point{static_cast<short>(corner.v - 5), static_cast<short>(corner.h + 5)}, 0, t);
    EventRecord down{};
    // Takes the press off the queue as the event loop would have done, which leaves the button
    // down for the tracking.
    GetNextEvent(mDownMask, &down);  // the click that reached the header
    input->MoveMouse(on, t + 3);
    input->MouseUp(on, t + 5);
    ChapterMenuSelect(w, Point{10, 10});
    if (option) input->ReleaseKey(58);
  };
  choose(2, false);
  EXPECT_EQ(HelpWindowOf(w)->section, 2);
  EXPECT_EQ(Text(w), kScripts);
  EXPECT_EQ(helpWindows->count, 1);
  choose(1, true);
  EXPECT_EQ(helpWindows->count, 2);
  // The first window stays at chapter 2, while chapter 1 opens in a second window that is now in
  // front.
  EXPECT_EQ(HelpWindowOf(w)->section, 2) << "the old window keeps its chapter";
  WindowPtr fresh = FindFrontHelpWindow();
  ASSERT_NE(fresh, w);
  EXPECT_EQ(Text(fresh), kBasics);
  EXPECT_TRUE(IsMenuItemEnabled(chapterMenu, 1));
}

// Help on a selection: from a text window the find dialog opens with it;
// in a help window the search runs at once in that window.
TEST_F(HelpTest, HelpOnTheSelection) {
  StandardHelp();
  // Set so that the last part can show that a search started in a help window does not follow it.
  options.openNewPage = 1;
  WindowPtr text = Untitled();
  SetText(text, "read the entries now");
  // Bytes 9 to 16 are "entries", which the dialog must then show.
  Select(text, 9, 16);
  static std::string seen;
  // Item 4 is the search text. The hook copies it while the dialog is still open, because it
  // cannot be read afterwards.
  help_test::SetDialogHook([](DialogPtr d, short) {
    Str255 t;
    GetDItemText(d, 4, t);
    seen.assign(reinterpret_cast<char*>(t + 1), t[0]);
  });
  UInt8 dot = 0;
  UInt16 m = 0;
  USLayoutKeyForCharacter('.', &dot, &m);
  // Queued before the call, since the dialog would otherwise wait for a key that does not come.
  input->PressKey(dot, cmdKey, TickCount() + 2);
  DoHelpOnSelection(text);
  EXPECT_EQ(seen, "entries");
  EXPECT_EQ(FindFrontHelpWindow(), nullptr) << "cancelled";

  WindowPtr help = OpenAPage(1, nullptr);
  Select(help, 0, 6);  // "Basics": no hit
  DoHelpOnSelection(help);
  ASSERT_EQ(messages.count(), 1u);
  // Replaces the page's text with a word that is in the index, so that the same window can start a
  // search that succeeds.
  SetText(help, "script");
  Select(help, 0, 6);
  DoHelpOnSelection(help);
  EXPECT_EQ(helpWindows->count, 1) << "the help window itself, though new pages are asked for";
  EXPECT_EQ(HelpWindowOf(help)->section, 2);
  EXPECT_EQ(options.openNewPage, 1);
}

// The program's own help is in its resources and is found before a help
// file of the application folder; its chapters have pages and every index
// phrase points at its own words.
TEST_F(HelpTest, TheApplicationsOwnHelpIsFoundFirstAndHangsTogether) {
  // A second help file under the expected name, with one chapter "Other". If it were found first,
  // HelpResource would differ from ApplicationResource.
  WriteResources(appDir + "/" + HelpFileName(), "resource 'MENU' 100\n  title \"Other\"\n  item \"Other\"\nend\n");
  ASSERT_EQ(DoHelpInit(), 1);
  EXPECT_EQ(HelpResource, ApplicationResource);
  const SInt16 items = CountMenuItems(chapterMenu);
  ASSERT_GE(items, 3);
  // Indexed by menu item, which counts from 1, hence the extra element. The separator and the
  // Index keep an empty page.
  std::vector<std::string> pages(static_cast<size_t>(items) + 1);
  for (SInt16 i = 1; i <= items; ++i) {
    Str255 t;
    GetMenuItemText(chapterMenu, i, t);
    const std::string name(reinterpret_cast<char*>(t + 1), t[0]);
    if (name.empty() || name[0] == '-' || strcasecmp(name.c_str(), "Index") == 0) continue;
    // The first round has no help window and opens one; later rounds load their chapter into that
    // same window.
    WindowPtr w = OpenAPage(i, FindFrontHelpWindow());
    ASSERT_NE(w, nullptr) << name;
    pages[static_cast<size_t>(i)] = Text(w);
    EXPECT_EQ(pages[static_cast<size_t>(i)].compare(0, name.size(), name), 0) << "a page opens with its title";
    // The range reaches 5 bytes past the title, so a second style shows that the title is set off
    // from the text after it.
    EXPECT_GT(TENumStyles(0, static_cast<int32_t>(name.size()) + 5, reinterpret_cast<TEHandle>(EditorText(w))), 1) << name << ": a styled title";
  }
  OpenAPage(1, FindFrontHelpWindow());
  // Lets the window update before the picture is taken.
  MainEvent(1, 0);
  EXPECT_EQ(SaveScreenPNG(Shot("help-window-styled.png").c_str()), noErr);
  // The index page after a styled page is plain.
  WindowPtr w = FindFrontHelpWindow();
  // The last menu item is the index page. It follows a styled page in the same window, so a style
  // left over from there would raise the count below above one.
  ASSERT_NE(OpenAPage(items, w), nullptr);
  TEHandle te = reinterpret_cast<TEHandle>(EditorText(w));
  EXPECT_EQ(TENumStyles(0, MTELength(EditorText(w)), te), 1);
  TextStyle style;
  int16_t height = 0, ascent = 0;
  TEGetStyle(0, &style, &height, &ascent, te);
  EXPECT_EQ(style.tsFace, normal);
  EXPECT_EQ(style.tsSize, 9);
  ASSERT_EQ(LoadIndex(), 1);
  ASSERT_GT(Index->count, 0);
  for (SInt16 i = 0; i < Index->count; ++i) {
    const auto* rec = static_cast<const IndexRec*>(GetFromList(Index, i));
    const std::string& page = pages[static_cast<size_t>(rec->section)];
    // Checked before the substr, which would otherwise shorten a range that is too long. A phrase
    // pointing at the separator or the Index fails as well, since those pages are empty here.
    ASSERT_LE(rec->endPos, static_cast<SInt32>(page.size())) << rec->phrase;
    // Case is ignored because a phrase can stand at the start of a sentence.
    EXPECT_EQ(strcasecmp(page.substr(static_cast<size_t>(rec->startPos),
                                     static_cast<size_t>(rec->endPos - rec->startPos)).c_str(), rec->phrase), 0)
        << rec->phrase;
  }
  EXPECT_EQ(messages.count(), 0u);
}

// The menus' entry: the first chapter at once, or the find dialog whose
// Find searches the front help window and whose first-page button opens
// chapter 1 in a new one.
TEST_F(HelpTest, OpenHelpGoesStraightToTheFirstChapterOrThroughTheDialog) {
  StandardHelp();
  // 1 opens the first chapter without the dialog; 0, used below, goes through it.
  OpenHelp(1);
  WindowPtr first = FindFrontHelpWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(HelpWindowOf(first)->section, 1);

  options.openNewPage = 0;
  UInt8 f = 0, o = 0;
  UInt16 m = 0;
  USLayoutKeyForCharacter('f', &f, &m);
  USLayoutKeyForCharacter('o', &o, &m);
  // Nothing is typed this time: Command-F searches for the preset text, whose only phrase lies in
  // chapter 2.
  CopyCStringToPascal("entries", SearchString);
  input->PressKey(f, cmdKey, TickCount() + 2);
  OpenHelp(0);
  EXPECT_EQ(helpWindows->count, 1) << "found in the front help window";
  EXPECT_EQ(HelpWindowOf(first)->section, 2);

  // Command-O opens a second window even though openNewPage is 0, so this button does not follow
  // that switch.
  input->PressKey(o, cmdKey, TickCount() + 2);
  OpenHelp(0);
  EXPECT_EQ(helpWindows->count, 2);
  EXPECT_EQ(HelpWindowOf(FindFrontHelpWindow())->section, 1);
}

}  // namespace
