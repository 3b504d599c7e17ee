// Paste boards through the output-device manager: parts allocated by their
// own types and composed into the board's world at load (in the board's
// port unless they name one, later over earlier, nested boards too), the
// part type refusals, names, new contents, and showing as one timed copy.
#include "DocTestSupport.h"

namespace {

// Builds boards from a BoardSource, whose parts take the values in order, and follows them through
// allocation, load, play, clear and unload by messages to 'PBRD'. A board's stimulus lists its
// parts as type and reference number, and the tests use these to reach the parts' own pairs. Load
// composes the parts into the board's world, play copies that world to the window, and unload
// releases the board's world together with those of its parts. The device list made in SetUp must
// exist before a board is allocated, since part types are indexes into it.
class PasteBoard : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    Register({});
    // Connected in this order, so these are the types' indexes.
    odevs = InitZYMList(sizeof(ODEV), structure, 6);
    // The indexes become TEXT 0, PICT 1, DOC 2, PARA 3, KEYS 4 and PBRD 5. The tests compare part
    // types with these numbers, so a new type belongs at the end.
    for (SInt32 id : {'TEXT', 'PICT', 'DOC ', 'PARA', 'KEYS', 'PBRD'}) {
      ODEV rec{};
      rec.ID = id;
      AddToZYMList(odevs, &rec, 0);
    }
    // Each picture is one solid colour, so a single pixel tells which part was drawn there.
    MagickPict(Solid(16, 8, 0xFF0000), "red.pict");
    MagickPict(Solid(16, 8, 0x0000FF), "blue.pict");
  }

  // Without a port argument the part carries no port attribute and falls back on the board's port.
  static FakeSource Part(const char* type, const std::string& port = "") {
    FakeSource s;
    s.Set("StimType", {type});
    if (!port.empty()) SetPort(s, port);
    return s;
  }
  SInt32 Board(BoardSource& source, std::vector<std::string> values) {
    return AllocAs('PBRD', std::move(values), &source);
  }
  static const PBoardStim& Stim(SInt32 ref) { return *PBoardStimOf(PBoardPair(ref)); }
  static Rect BoardRect(SInt32 ref) { return StimPort(PBoardSet(PBoardPair(ref))->port)->rect; }

  // 'Ospl' writes the name into the buffer and, if a list is given, adds the attribute set numbers
  // to it. The buffer starts as "?" so that an empty name can be told from one that was never
  // written.
  std::string Name(SInt32 ref, ZYMList refs = nullptr) {
    char name[kStimStringSize] = "?";
    ODEVparams split{};
    split.splitStimRefNum = {ref, name, refs};
    EXPECT_EQ(SendTo('PBRD', 'Ospl', &split), 1);
    return name;
  }
};

TEST_F(PasteBoard, PartsAreComposedInTheBoardsPortLaterOverEarlierAndStayLoaded) {
  BoardSource source;
  SetPort(source, "100 40 100 20 0");
  source.Set("PBoardPort", source.attributes["Port"].values, {{"AlignmentPoint", "left top"}});
  source.Part(Part("Pict"));
  source.Part(Part("Pict", "110 10 105 5 0"));
  source.Part(Part("Text"));
  // Parts that name no port take the default port, which has to be the board's while they are
  // allocated. It is noted first so that the test can see it restored.
  const SInt16 defaultPort = GetDefaultPort();
  const SInt32 ref = Board(source, {"red.pict", "blue.pict", "Hi"});
  ASSERT_GE(ref, 0);
  EXPECT_EQ(GetDefaultPort(), defaultPort) << "put back after the parts";
  ASSERT_EQ(Stim(ref).numSubStims, 3);
  const PBoardSubStimSpec red = Stim(ref).subStims[0], blue = Stim(ref).subStims[1], text = Stim(ref).subStims[2];
  EXPECT_EQ(red.type, 1);
  EXPECT_EQ(text.type, 0);
  EXPECT_EQ(PICTSet(PICTPair(red.refNum))->port, PBoardSet(PBoardPair(ref))->port) << "the board's port";
  // Value lists and sources are created during allocation; equal counts show that each one made
  // was also released.
  EXPECT_EQ(fake_builder::counts().valueListsMade, fake_builder::counts().valueListsDone);
  EXPECT_EQ(fake_builder::counts().sourcesMade, fake_builder::counts().sourcesDone);

  ASSERT_TRUE(LoadAs('PBRD', ref));
  const Rect r = BoardRect(ref);
  GWorldPtr world = PBoardPair(ref)->gWorld;
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(WorldPixel(world, r.left, r.bottom - 1), kRed);
  // The blue part's port runs from h 110 to 120 and v 105 to 110, so (112, 107) lies inside it.
  // The red part fills the whole board, so blue there means that the order of the parts was kept.
  EXPECT_EQ(WorldPixel(world, 112, 107), 0x0000FFu) << "the later part over the earlier";
  EXPECT_EQ(WindowPixel(r.left, r.top), kWhite) << "nothing shows before play";
  EXPECT_TRUE(PICTPair(red.refNum)->is_substim && PICTPair(blue.refNum)->is_substim);
  EXPECT_TRUE(TextPair(text.refNum)->is_substim);
  EXPECT_NE(PICTPair(red.refNum)->gWorld, nullptr);
  EXPECT_EQ(TextPair(text.refNum)->bits.baseAddr, nullptr) << "texts are not loaded";

  const int reads = pict_test::PictureReads();
  SetMillisecs(3000);
  clock_test::AdvanceMicroseconds(500);
  // The coming retrace is read before play, and the clock is then moved to it. The millisecond
  // time at that moment is what play must have answered.
  const UInt64 shown = NextRetraceMicros();
  const SInt32 onset = PlayAs('PBRD', ref);
  AdvanceTo(shown);
  const SInt32 expected = static_cast<SInt32>(GetMillisecs());
  EXPECT_EQ(onset, expected) << "one timed copy, stamped with its frame";
  EXPECT_EQ(pict_test::PictureReads(), reads) << "nothing is drawn again at play";
  EXPECT_EQ(WindowPixel(r.left, r.bottom - 1), kRed);
  EXPECT_EQ(WindowPixel(112, 107), 0x0000FFu);
  // Twenty milliseconds pass so that the clear is aimed at a later frame than the onset, which the
  // comparison of the two times needs.
  clock_test::AdvanceMicroseconds(20000);
  const UInt64 gone = NextRetraceMicros();
  const SInt32 cleared = ClearAs('PBRD', ref);
  AdvanceTo(gone);
  EXPECT_EQ(cleared, static_cast<SInt32>(GetMillisecs())) << "the clear, too, is stamped with its frame";
  EXPECT_GT(cleared, expected);
  EXPECT_EQ(WindowPixel(r.left, r.bottom - 1), kWhite);

  UnloadAs('PBRD', ref);
  EXPECT_EQ(PBoardPair(ref)->gWorld, nullptr);
  EXPECT_EQ(PICTPair(red.refNum)->gWorld, nullptr) << "unloaded with the board";
  EXPECT_EQ(PICTPair(blue.refNum)->gWorld, nullptr);
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

TEST_F(PasteBoard, APartWhoseTypeCannotBeFoundIsRefusedAtAllocation) {
  struct Case {
    FakeSource attrs;
    const char* told;
  };
  FakeSource board, bogus, none;
  board.Set("Qor_EventType", {"pasteboard"});
  bogus.Set("StimType", {"Bogus"});
  const std::string context = "\r\rEntry: Part entry";
  // The first two cases have no StimType, so the message can quote no name; an event type alone
  // does not stand in for it. The third has one that matches no device, and it is quoted.
  for (Case& c : std::vector<Case>{{board, "Unable to determine PasteBoard sub-stimulus type.{SCR24}"},
                                   {none, "Unable to determine PasteBoard sub-stimulus type.{SCR24}"},
                                   {bogus, "Unable to determine PasteBoard sub-stimulus type \"Bogus\".{SCR24}"}}) {
    messages.clear();
    // The counters are zeroed for each case, so the balance checked below belongs to this
    // allocation alone.
    fake_builder::counts() = {};
    BoardSource source;
    source.Part(c.attrs);
    const SInt16 defaultPort = GetDefaultPort();
    const SInt32 ref = Board(source, {"red.pict"});
    ASSERT_GE(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, c.told + context);
    EXPECT_EQ(GetDefaultPort(), defaultPort);
    EXPECT_EQ(fake_builder::counts().valueListsMade, fake_builder::counts().valueListsDone);
    // The global list that gathers part specs must be null again after a refusal, or its entries
    // could reach the next board.
    EXPECT_EQ(subStimSpecList, nullptr);
    // Allocation may end with a negative number or with a board that has no parts. Both are
    // accepted; an entry with an unresolved type is not.
    if (ref >= 0) {
      EXPECT_EQ(Stim(ref).numSubStims, 0) << "no part of type -1";
    }
  }
}

TEST_F(PasteBoard, ANestedBoardIsComposedIntoTheOuterOne) {
  BoardSource outer;
  SetPort(outer, "200 20 200 10 0");
  outer.Set("PBoardPort", outer.attributes["Port"].values, {{"AlignmentPoint", "left top"}});
  FakeSource inner = Part("PasteBoard");
  inner.Set("Qor_EventType", {"PasteBoard"});
  // The chained call adds the picture to the inner board, not to the outer one, which is why each
  // board counts one part below.
  outer.Part(inner).Part(Part("Pict"));
  // The outer board is given a single value, and it has to travel through the nested board to the
  // picture inside it.
  const SInt32 ref = Board(outer, {"red.pict"});
  ASSERT_GE(ref, 0);
  ASSERT_EQ(Stim(ref).numSubStims, 1);
  const PBoardSubStimSpec nested = Stim(ref).subStims[0];
  EXPECT_EQ(nested.type, 5);
  ASSERT_EQ(Stim(nested.refNum).numSubStims, 1);
  ASSERT_TRUE(LoadAs('PBRD', ref));
  const Rect r = BoardRect(ref);
  // Neither the inner board nor the picture names a port, so both use the outer board's area. Red
  // near its corner shows that the picture came through both levels.
  EXPECT_EQ(WorldPixel(PBoardPair(ref)->gWorld, r.left + 1, r.top + 1), kRed);
  EXPECT_TRUE(PBoardPair(nested.refNum)->is_substim);
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

TEST_F(PasteBoard, NamesJoinThePartsNamesAndCollectTheirSets) {
  BoardSource source;
  source.Part(Part("Text"));
  source.Part(Part("Pict"));
  const SInt32 ref = Board(source, {"hello", "red.pict"});
  ZYMList refs = InitZYMList(sizeof(SInt16), structure, 4);
  EXPECT_EQ(Name(ref, refs), "hello+red.pict");
  // The board's own set comes first and then one for each part in order, so two parts give three
  // numbers.
  ASSERT_EQ(refs->count, 3);
  auto at = [&](SInt16 i) { return *static_cast<SInt16*>(GetFromList(refs, i)); };
  EXPECT_EQ(at(0), PBoardPair(ref)->attribs);
  EXPECT_EQ(at(1), TextPair(Stim(ref).subStims[0].refNum)->attribs);
  EXPECT_EQ(at(2), PICTPair(Stim(ref).subStims[1].refNum)->attribs);
  KillList(refs);

  FakeSource exp;
  // Of "/x" the first character alone becomes the delimiter. The same board then answers with "/"
  // in place of "+", so the name is joined when asked for, not stored at allocation.
  exp.Set("PBoardNameDelimiter", {"/x"});
  get_screenodev_attribs(exp.AsSource());
  EXPECT_EQ(Name(ref), "hello/red.pict");

  BoardSource empty;
  const SInt32 none = Board(empty, {});
  ASSERT_GE(none, 0);
  EXPECT_EQ(Name(none), "");
  // A board without parts still loads and gets a world, which must be cleared to white and not
  // left with arbitrary pixels. Every seventh pixel in each direction is sampled.
  ASSERT_TRUE(LoadAs('PBRD', none));
  const Rect r = BoardRect(none);
  for (int v = r.top; v < r.bottom; v += 7)
    for (int h = r.left; h < r.right; h += 7) ASSERT_EQ(WorldPixel(PBoardPair(none)->gWorld, h, v), kWhite);
}

TEST_F(PasteBoard, NewContentsKeepTheSetsAndAWrongCountMakesNothing) {
  BoardSource source;
  source.Part(Part("Pict"));
  const SInt32 ref = Board(source, {"red.pict"});
  ZYMList content = InitZYMList(0, Cstring, 2);
  AddToZYMList(content, "blue.pict", 0);
  AddToZYMList(content, "red.pict", 0);
  ODEVparams nsa{};
  // The block works both ways: refNum goes in as the board whose sets are to be kept and comes
  // back as the new board. After a failure it must still hold the old number.
  nsa.newStimOldAttribs = {ref, content};
  // Two names for a board with one part. Whether the call completes is left open; what counts is
  // the single message and the unchanged number.
  Completes([&] { SendTo('PBRD', 'Onsa', &nsa); });
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Assert Failure");
  EXPECT_EQ(nsa.newStimOldAttribs.refNum, ref) << "nothing made";

  messages.clear();
  // Removes "red.pict" at index 1, so one name remains for one part.
  RemoveListItem(content, 1);
  ASSERT_EQ(SendTo('PBRD', 'Onsa', &nsa), 1);
  // The list is freed before the new board's name is read, so the board must not depend on the
  // caller's list.
  KillList(content);
  const SInt32 made = nsa.newStimOldAttribs.refNum;
  ASSERT_NE(made, ref);
  EXPECT_EQ(PBoardPair(made)->attribs, PBoardPair(ref)->attribs);
  EXPECT_EQ(Name(made), "blue.pict");

  // Drawn into a given world without 'Olod': composed first.
  const Rect r = BoardRect(made);
  // The target world gets the board's rectangle as its bounds, so both use the same coordinates
  // and the corner can be read without an offset.
  GWorldPtr target = nullptr;
  ASSERT_EQ(NewGWorld(&target, 32, &r, nullptr, nullptr, 0), noErr);
  ScreenSubStimParams block{made, target, nullptr, nullptr, 0};
  EXPECT_EQ(SendTo('PBRD', 'ds2b', &block), 1);
  EXPECT_NE(PBoardPair(made)->gWorld, nullptr);
  EXPECT_EQ(WorldPixel(target, r.left, r.top), 0x0000FFu);
  DisposeGWorld(target);
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

TEST_F(PasteBoard, DocumentPartsDrawTheirTextIntoTheBoard) {
  Write("words.txt", "Some words");
  BoardSource source;
  SetPort(source, "300 200 300 100 0");
  source.Set("PBoardPort", source.attributes["Port"].values, {{"AlignmentPoint", "left top"}});
  source.Part(Part("Paragraph"));
  source.Part(Part("Document", "300 200 350 50 0"));
  // The paragraph takes its value as the text itself, with a face marker in front, while the
  // document takes its value as the name of a file to read.
  const SInt32 ref = Board(source, {"@bBold", "words.txt"});
  ASSERT_GE(ref, 0);
  ASSERT_TRUE(LoadAs('PBRD', ref));
  const PBoardSubStimSpec para = Stim(ref).subStims[0], doc = Stim(ref).subStims[1];
  EXPECT_EQ(para.type, 3);
  EXPECT_EQ(doc.type, 2);
  EXPECT_NE(DocPair(para.refNum)->te, nullptr) << "loaded for the board";
  EXPECT_EQ(RecordText(doc.refNum), "Some words");
  EXPECT_TRUE(DocPair(doc.refNum)->is_substim);
  const Rect r = BoardRect(ref);
  GWorldPtr world = PBoardPair(ref)->gWorld;
  // The document's port begins at row 350, so ink above that row can come only from the paragraph.
  // Ink from 350 down stands for the document, as long as the one-word paragraph stays in the
  // upper half.
  int top = 0, bottom = 0;
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h) (v < 350 ? top : bottom) += WorldPixel(world, h, v) != kWhite;
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
  EXPECT_EQ(CountNot(WindowPixels(r), kWhite), 0) << "the window is left alone";
  PlayAs('PBRD', ref);
  EXPECT_GT(CountNot(WindowPixels(r), kWhite), 0);
  // Unloading the board must also release the text records that were loaded for its parts.
  UnloadAs('PBRD', ref);
  EXPECT_EQ(DocPair(para.refNum)->te, nullptr);
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

TEST_F(PasteBoard, APartThatFailsToLoadIsReportedByItsTypeAndLeavesNoWorldWhenCancelled) {
  BoardSource source;
  source.Part(Part("Pict"));
  source.Part(Part("Pict"));
  // No "gone.pict" was written. Allocation does not look for the file, so the board is made and
  // the failure appears at load.
  const SInt32 ref = Board(source, {"red.pict", "gone.pict"});
  ASSERT_GE(ref, 0);
  messages.clear();
  const bool completed = LoadAs('PBRD', ref);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unable to find PICT resource or file \"gone.pict\" {SCR02}");
  // Both outcomes of the message are covered: a cancelled load must leave no world behind, and a
  // load that goes on keeps the world it composed.
  if (!completed) {
    EXPECT_EQ(PBoardPair(ref)->gWorld, nullptr) << "a cancelled composition keeps no world";
  } else {
    EXPECT_NE(PBoardPair(ref)->gWorld, nullptr);
  }
  // Unloading must work after either outcome, including when there is no world to release.
  UnloadAs('PBRD', ref);
  EXPECT_EQ(PBoardPair(ref)->gWorld, nullptr);
}

}  // namespace
