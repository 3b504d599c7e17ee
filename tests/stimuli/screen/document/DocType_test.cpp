// Documents and paragraphs: allocation and its refusals, default
// durations, separate records for a paragraph and a document of the same
// string, the layout inset, inline styles against a golden image, line
// ends, the onset after drawing, and unreadable files.
#include <cstdlib>

#include "DocTestSupport.h"
#include "../CancellingDraws.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/screen/Screen.h"

namespace {

// In allocates a stimulus with its port, LoadAs lays the text out, PlayAs and ClearAs call the
// jump table's entries, and WindowPixels reads back what was drawn. The reference number from In
// ties these steps together; DocPair turns it into the record, whose `te` stays null until the
// text is loaded. Content is checked through RecordText, appearance by comparing pixels over the
// port's rectangle.
class DocType : public DocTest {
 protected:
  // A paragraph or document in a port "left width top height border".
  SInt32 In(SInt32 ID, const std::string& value, const std::string& port, FakeSource attrs = {}) {
    // `attrs` is this call's own copy, so the port added here does not reach the caller's source.
    SetPort(attrs, port);
    return AllocAs(ID, {value}, attrs);
  }
};

TEST_F(DocType, AllocationRefusesMissingAndExtraValuesButAKeySequenceMayStartEmpty) {
  struct Case {
    SInt32 ID;
    std::vector<std::string> values;
    const char* told;  // null: accepted
  };
  const char* none = "No stimulus specified for Document/Paragraph/KeySeq type event.{SCR23}\r\rEntry: Part entry";
  const char* many = "Document/Paragraph/KeySeq event type takes only one stimulus. {SCR22}\r\rEntry: Part entry";
  for (const Case& c : {Case{kKeySequenceType, {}, nullptr}, Case{kDocumentType, {}, none},
                        Case{kParagraphType, {}, none}, Case{kParagraphType, {"a", "b"}, many},
                        Case{kKeySequenceType, {"a", "b"}, many}}) {
    messages.clear();
    const SInt32 ref = AllocAs(c.ID, c.values);
    if (!c.told) {
      ASSERT_GE(ref, 0);
      EXPECT_EQ(messages.count(), 0u);
      ASSERT_TRUE(LoadAs(c.ID, ref));
      EXPECT_EQ(RecordText(ref), "") << "starts empty";
    } else {
      EXPECT_EQ(ref, -1);
      ASSERT_EQ(messages.count(), 1u);
      EXPECT_EQ(messages.last().text, c.told);
    }
  }
}

TEST_F(DocType, DefaultDurationsAndJumpTables) {
  const SInt32 types[] = {kDocumentType, kParagraphType, kKeySequenceType, 'PBRD'};
  for (SInt32 id : types) {
    ODEVparams p{};
    EXPECT_EQ(SendTo(id, 'Ocon', &p), 1);
    EXPECT_STREQ(p.connect.default_dur, id == 'PBRD' ? "0" : "MOUSE[CLICK] KEY[ANY]");
  }
  EXPECT_EQ(TableOf(kDocumentType), docJumpTable);
  EXPECT_EQ(TableOf(kParagraphType), docJumpTable);
  EXPECT_EQ(TableOf(kKeySequenceType), keySeqJumpTable);
  EXPECT_EQ(SendTo(kDocumentType, 'Ordt'), 0) << "a message it does not serve";
}

TEST_F(DocType, AParagraphAndADocumentOfOneStringKeepTheirOwnRecords) {
  // The string is also the name of a real file: the document reads the file, the paragraph shows
  // the words themselves. One record for both would give one of them the other's text.
  Write("notes.txt", "From the file");
  const SInt32 doc = In(kDocumentType, "notes.txt", "0 300 0 100 0");
  const SInt32 para = In(kParagraphType, "notes.txt", "0 300 0 100 0");
  const SInt32 again = In(kDocumentType, "notes.txt", "0 300 0 100 0");
  ASSERT_GE(doc, 0);
  ASSERT_GE(para, 0);
  EXPECT_NE(para, doc);
  EXPECT_EQ(again, doc) << "equal documents share one";
  ASSERT_TRUE(LoadAs(kDocumentType, doc));
  ASSERT_TRUE(LoadAs(kParagraphType, para));
  EXPECT_EQ(RecordText(doc), "From the file");
  EXPECT_EQ(RecordText(para), "notes.txt");

  char name[kStimStringSize];
  // 'Ospl' fills the caller's list with the attribute reference as an SInt16; the list remains the
  // test's to free.
  ZYMList refs = InitZYMList(sizeof(SInt16), structure, 2);
  ODEVparams split{};
  split.splitStimRefNum = {para, name, refs};
  EXPECT_EQ(SendTo(kParagraphType, 'Ospl', &split), 1);
  EXPECT_STREQ(name, "notes.txt");
  ASSERT_EQ(refs->count, 1);
  EXPECT_EQ(*static_cast<SInt16*>(GetFromList(refs, 0)), DocPair(para)->attribs);
  KillList(refs);
}

TEST_F(DocType, TheLayoutIsInsetByATwentiethCappedAtTwenty) {
  // Fractions are dropped before the cap matters: 410 gives 20.5 and so 20, while 420 gives 21 and
  // 600 gives 30, both cut to 20.
  for (auto [length, inset] : {std::pair<SInt16, SInt16>{200, 10}, {420, 20}, {410, 20}, {100, 5}, {600, 20}})
    EXPECT_EQ(DocInset(length), inset) << length;
  // A width of 200 and a height of 100 take different insets, 10 and 5, so swapped axes would
  // show.
  const SInt32 ref = In(kParagraphType, "Some words", "40 200 30 100 0");
  ASSERT_TRUE(LoadAs(kParagraphType, ref));
  const Rect port = PortAt(DocSet(DocPair(ref))->port).rect;
  const Rect dest = (**DocPair(ref)->te).destRect;
  EXPECT_EQ(dest.left - port.left, 10);
  EXPECT_EQ(port.right - dest.right, 10);
  EXPECT_EQ(dest.top - port.top, 5);
  EXPECT_EQ(port.bottom - dest.bottom, 5);
  EXPECT_EQ((**DocPair(ref)->te).viewRect, dest);
}

TEST_F(DocType, InlineMarkersMakeBoldRunsAsTheGoldenImageShows) {
  const SInt32 styled = In(kParagraphType, "@bHello@e world", "0 400 0 200 0");
  ASSERT_TRUE(LoadAs(kParagraphType, styled));
  EXPECT_EQ(RecordText(styled), "Hello world");
  TextStyle style;
  int16_t height = 0, ascent = 0;
  // The markers are gone from the text, so offsets count in "Hello world": 2 lies in "Hello" and 7
  // in "world".
  TEGetStyle(2, &style, &height, &ascent, DocPair(styled)->te);
  EXPECT_EQ(style.tsFace, bold);
  TEGetStyle(7, &style, &height, &ascent, DocPair(styled)->te);
  EXPECT_EQ(style.tsFace, normal);

  const Rect r = PortAt(DocSet(DocPair(styled))->port).rect;
  SetMillisecs(5000);
  const SInt32 onset = PlayAs(kParagraphType, styled);
  EXPECT_EQ(onset, 5000) << "the reading after drawing";
  const std::vector<uint32_t> got = WindowPixels(r);
  EXPECT_GT(CountNot(got, kWhite), 0);

  const std::string golden = std::string(MENTOVA_TEST_FIXTURES) + "/hello-bold.png";
  // With the variable set, the run writes the reference picture instead of comparing with it;
  // otherwise a picture that cannot be loaded ends the test.
  if (std::getenv("MENTOVA_WRITE_GOLDEN")) {
    GWorldPtr gw = nullptr;
    const Rect area{0, 0, static_cast<SInt16>(r.bottom - r.top), static_cast<SInt16>(r.right - r.left)};
    ASSERT_EQ(NewGWorld(&gw, 32, &area, nullptr, nullptr, 0), noErr);
    const PixelTarget t = ResolvePixMap(GetGWorldPixMap(gw));
    // `got` holds its rows end to end, so with a width of 400 the pixel at h = 3, v = 2 is entry
    // 803.
    for (int v = 0; v < area.bottom; ++v)
      for (int h = 0; h < area.right; ++h) SetPixelValue(t, h, v, got[static_cast<size_t>(v) * area.right + h]);
    EXPECT_EQ(SaveDevicePNG(GetGWorldDevice(gw), golden.c_str()), noErr);
    DisposeGWorld(gw);
  } else {
    ScreenImage want;
    ASSERT_EQ(LoadPNG(golden.c_str(), &want), noErr) << golden;
    EXPECT_EQ(got, want.pixels);
  }

  // The same words all plain differ only where "Hello" stands.
  ClearAs(kParagraphType, styled);
  EXPECT_EQ(CountNot(WindowPixels(r), kWhite), 0) << "clear empties the port";
  // The same port gives the same rectangle and layout width, leaving the styling as the
  // difference. Play loads the record itself.
  const SInt32 plain = In(kParagraphType, "Hello world", "0 400 0 200 0");
  PlayAs(kParagraphType, plain);
  EXPECT_NE(WindowPixels(r), got);
}

TEST_F(DocType, DocumentsWithLFOrCRLFLineEndsLayOutAsWithCR) {
  const std::string lines[] = {"First line", "Second, somewhat longer line", "", "Last"};
  std::string cr, lf, crlf;
  // The empty third line gets an end too, so the CRLF text has two pairs in a row; turning each
  // character into a CR would double the ends and fail the text check.
  for (const std::string& l : lines) {
    cr += l + "\r";
    lf += l + "\n";
    crlf += l + "\r\n";
  }
  Write("cr.txt", cr);
  Write("lf.txt", lf);
  Write("crlf.txt", crlf);
  std::vector<std::vector<uint32_t>> images;
  std::vector<int> lineCounts;
  for (const char* name : {"cr.txt", "lf.txt", "crlf.txt"}) {
    const SInt32 ref = In(kDocumentType, name, "10 300 10 150 0");
    ASSERT_TRUE(LoadAs(kDocumentType, ref)) << name;
    EXPECT_EQ(RecordText(ref), cr) << name;
    lineCounts.push_back((**DocPair(ref)->te).nLines);
    PlayAs(kDocumentType, ref);
    images.push_back(WindowPixels(PortAt(DocSet(DocPair(ref))->port).rect));
    // Emptied before the next file is drawn in the same place, or its picture could include this
    // one.
    ClearAs(kDocumentType, ref);
  }
  // Three blank pictures would also be equal, so the first must have ink.
  EXPECT_GT(CountNot(images[0], kWhite), 0);
  EXPECT_GE(lineCounts[0], 4);
  EXPECT_EQ(lineCounts, std::vector<int>(3, lineCounts[0]));
  EXPECT_EQ(images[1], images[0]);
  EXPECT_EQ(images[2], images[0]);
}

TEST_F(DocType, UnreadableDocumentsAreReportedAndLeaveNothingLoaded) {
  Write("short.txt", "Twelve bytes");
  const SInt32 missing = In(kDocumentType, "missing.txt", "0 300 0 100 0");
  const SInt32 shortRead = In(kDocumentType, "short.txt", "0 300 0 100 0");
  ASSERT_GE(missing, 0) << "a name in the default folder is taken; loading reports it";
  // Counted before both failing loads, so the comparison below catches a file left open by either.
  const int descriptors = OpenDescriptors();

  messages.clear();
  EXPECT_FALSE(LoadAs(kDocumentType, missing));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unable to open document missing.txt {SCR20}");
  EXPECT_EQ(DocPair(missing)->te, nullptr);

  messages.clear();
  // Affects one read only: this load fails although the file exists, and the same record loads
  // whole further down.
  doc_test::CutNextRead(3);
  EXPECT_FALSE(LoadAs(kDocumentType, shortRead));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Screen Manager Error");
  EXPECT_EQ(messages.last().text, "Unable to open document short.txt {SCR20}");
  EXPECT_EQ(DocPair(shortRead)->te, nullptr);
  EXPECT_EQ(OpenDescriptors(), descriptors) << "the file was closed";

  messages.clear();
  ASSERT_TRUE(LoadAs(kDocumentType, shortRead)) << "the next read is whole";
  EXPECT_EQ(RecordText(shortRead), "Twelve bytes");
  EXPECT_EQ(messages.count(), 0u);
}

// Drawn into a world, a record draws through the world's port and has its
// own back after, also when the drawing is cancelled part-way: the world
// may be gone by the record's next show.
TEST_F(DocType, DrawingIntoAWorldGivesTheRecordItsOwnPortBackEvenWhenCancelled) {
  const SInt32 ref = In(kParagraphType, "Some words", "0 300 0 100 0");
  ASSERT_TRUE(LoadAs(kParagraphType, ref));
  const TEHandle te = DocPair(ref)->te;
  const GrafPtr own = (**te).inPort;
  const Rect r = PortAt(DocSet(DocPair(ref))->port).rect;
  // A separate world serves as the caller's current port, so the checks can tell it from the drawn
  // world and from the record's own port.
  GWorldPtr callers = nullptr;
  ASSERT_EQ(NewGWorld(&callers, 32, &r, nullptr, nullptr, 0), noErr);
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "drawn");
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    // The cancelling procs end the drawing from inside, so both ports must be restored while
    // unwinding too.
    world->grafProcs = cancel ? CancellingProcs() : nullptr;
    SetGWorld(callers, nullptr);
    EXPECT_EQ(Completes([&] { DrawDocStimulus(ref, world, nullptr, nullptr, 0); }), !cancel);
    EXPECT_EQ((**te).inPort, own);
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_EQ(current, callers);
    int ink = 0;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) ink += WorldPixel(world, h, v) != kWhite;
    EXPECT_EQ(ink > 0, !cancel);
    DisposeGWorld(world);
  }
  EXPECT_EQ(CountNot(WindowPixels(r), kWhite), 0) << "nothing reached the window";
  // Both drawn worlds are disposed of by now; a record still holding either would draw through a
  // freed port.
  PlayAs(kParagraphType, ref);
  EXPECT_GT(CountNot(WindowPixels(r), kWhite), 0) << "shown through its own port";
  ::SetPort(ExperimentWindow.window);
  DisposeGWorld(callers);
}

TEST_F(DocType, RecordsMadeWithoutLoadingAreLoadedAtPlayAndUnloadFreesThem) {
  const SInt32 first = In(kParagraphType, "first", "0 300 0 100 0");
  ZYMList content = InitZYMList(0, Cstring, 2);
  AddToZYMList(content, "second", 0);
  ODEVparams nsa{};
  // `first` goes in as the source of the attributes, and the same field brings back the new
  // record's number.
  nsa.newStimOldAttribs = {first, content};
  ASSERT_EQ(SendTo(kParagraphType, 'Onsa', &nsa), 1);
  // The list is freed before the string is used, so the record needs its own copy for play to find
  // "second".
  KillList(content);
  const SInt32 made = nsa.newStimOldAttribs.refNum;
  ASSERT_NE(made, first);
  EXPECT_EQ(DocPair(made)->attribs, DocPair(first)->attribs);
  EXPECT_EQ(DocPair(made)->te, nullptr);
  PlayAs(kParagraphType, made);
  EXPECT_EQ(RecordText(made), "second");
  UnloadAs(kParagraphType, made);
  // The record can still be looked up after unloading; what goes is its laid-out text.
  EXPECT_EQ(DocPair(made)->te, nullptr);
}

}  // namespace
