// Picture events share what is equal: one stimulus per name, one set per
// attributes, one reference number per pair; the attributes' readings; a
// resource before a file of the same name; the reference-number services.
#include "PictTestSupport.h"
#include "platform/resources/Resources.h"
#include "stimuli/screen/device/Features.h"

namespace {

// Allocates picture events and looks at what lies behind their reference numbers. A number leads
// to a pair, which joins a stimulus, known by its name, with a set of attributes and holds the
// world once loaded. Comparing numbers, sets and worlds shows what is shared, and the service
// messages go from a number to its name and set and back. The class adds nothing to PictTest and
// serves to group the tests.
class PictAttributes : public PictTest {};

TEST_F(PictAttributes, EqualEventsShareOneReferenceNumberReadAndUnloadedOnce) {
  // A picture file carries 512 bytes of header before the picture data, and any filler will do for
  // them. A picture held as a resource has no such header.
  Write("a.pict", std::string(512, 'h') + TinyPicture());
  FakeSource attrs;
  attrs.Set("Mode", {"srcOr"});
  const SInt32 one = Alloc("a.pict", attrs);
  const SInt32 two = Alloc("a.pict", attrs);
  FakeSource other;
  other.Set("Flip", {"vertical"});
  const SInt32 three = Alloc("a.pict", other);
  EXPECT_EQ(one, two);
  EXPECT_NE(one, three);
  // Three events have given two pairs, since the flip differs, but the name is still stored once.
  EXPECT_EQ(PICT_StimulusList->count, 1) << "one stimulus for one name";
  ASSERT_TRUE(Load(one));
  GWorldPtr world = Pair(one).gWorld;
  ASSERT_TRUE(Load(two));
  // The second load of the shared number must find the world in place; a changed pointer or a
  // second picture read would mean that it was built again.
  EXPECT_EQ(Pair(one).gWorld, world) << "not loaded again";
  EXPECT_EQ(pict_test::PictureReads(), 1);
  Unload(one);
  EXPECT_EQ(Pair(one).gWorld, nullptr);
  Unload(two);  // the second unload of the shared pair does nothing
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(PictAttributes, AResourceOfTheNameComesBeforeAFile) {
  const std::string path = dir_ + "/res.rsrc";
  CreateResFilePath(path.c_str());
  SInt16 file = OpenResFilePath(path.c_str(), fsRdWrPerm);
  ASSERT_GT(file, 0);
  // A version 1 picture painting its 4 x 8 frame.
  const std::string painted("\x00\x16\x00\x00\x00\x00\x00\x04\x00\x08\x11\x01\x31\x00\x00\x00\x00\x00\x04\x00\x08\xFF",
                            22);
  Handle data = NewHandle(static_cast<Size>(painted.size()));
  // The data contains zero bytes, so its length was given as 22, which is also the size in the
  // picture's first word (0x0016).
  std::memcpy(*data, painted.data(), painted.size());
  // A Pascal string: the length 4, then the name. The literal is split because "b" is a hex digit
  // and would otherwise be taken into the \x04 escape.
  const unsigned char name[] = "\x04" "both";
  // From this call the handle belongs to the resource file, so the test does not dispose of it.
  AddResource(data, 'PICT', 130, name);
  ASSERT_EQ(ResError(), noErr);
  // Closing writes the resource to disk. The file is then opened again for reading and stays open
  // during the load, so that a search by name can find it.
  CloseResFile(file);
  file = OpenResFilePath(path.c_str(), fsRdPerm);
  ASSERT_GT(file, 0);
  Write("both", std::string(512, 'h') + TinyPicture());  // paints nothing

  FakeSource attrs;
  SetPort(attrs, "10 8 10 4 0");
  const SInt32 ref = Alloc("both", attrs);
  // Loading may open files to look for the picture, but the count of open descriptors must be the
  // same afterwards.
  const int before = OpenDescriptors();
  ASSERT_TRUE(Load(ref));
  EXPECT_EQ(OpenDescriptors(), before);
  const Rect r = PortAt(Set(ref).port).rect;
  // The file of the same name paints nothing, so a black pixel inside the frame can come only from
  // the resource.
  EXPECT_EQ(WorldPixel(Pair(ref).gWorld, r.left + 3, r.top + 2), kBlack) << "the resource's painted frame";
  CloseResFile(file);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(PictAttributes, AttributeReadings) {
  struct Case {
    const char* attribute;
    const char* value;
    SInt16 flip;
    float fore, back;
    SInt16 feature;
  };
  // Flip adds 1 for vertical and 2 for horizontal, found anywhere in the text and in either case,
  // so both give 3 and other words give 0. A single degradation number sets the foreground and
  // leaves the background at -1, its value when not given. Feature words are combined as bits.
  const Case cases[] = {
      {"Flip", "Horizontal and VERTICAL", 3, -1, -1, 0},
      {"Flip", "upside down", 0, -1, -1, 0},
      {"Flip", "vertical", 1, -1, -1, 0},
      {"Flip", "horizontal", 2, -1, -1, 0},
      {"Degradation", "0.25", 0, 0.25f, -1, 0},
      {"Degradation", "-1 0.5", 0, -1, 0.5f, 0},
      {"Feature", "KEEP_PICT PICT_ACTUAL_SIZE", 0, -1, -1, KEEP_PICT | PICT_ACTUAL_SIZE},
  };
  for (const Case& c : cases) {
    FakeSource attrs;
    attrs.Set(c.attribute, {c.value});
    // Nothing is loaded, so no picture called "x" has to exist.
    const SInt32 ref = Alloc("x", attrs);
    ASSERT_GE(ref, 0) << c.value;
    EXPECT_EQ(Set(ref).flip, c.flip) << c.value;
    EXPECT_EQ(Set(ref).degradation.fore, c.fore) << c.value;
    EXPECT_EQ(Set(ref).degradation.back, c.back) << c.value;
    EXPECT_EQ(Set(ref).feature, c.feature) << c.value;
  }
  const SInt32 plain = Alloc("x");
  EXPECT_EQ(Set(plain).depth, Qor_colorDepth);
  EXPECT_EQ(Set(plain).port, GetDefaultPort());
  EXPECT_EQ(Set(plain).label, -1);
}

TEST_F(PictAttributes, ALabelledSetIsReusedWholeByALaterEvent) {
  FakeSource first;
  first.Set("AttributeSetLabel", {"big"});
  first.Set("Flip", {"vertical"});
  SetPort(first, "10 50 10 50 0");
  const SInt32 a = Alloc("p1", first);
  FakeSource second;
  second.Set("AttributeSetLabel", {"big"});
  second.Set("Flip", {"horizontal"});
  SetPort(second, "300 20 300 20 0");
  const SInt32 b = Alloc("p2", second);
  EXPECT_EQ(Pair(a).attribs, Pair(b).attribs);
  // 1 is the first event's vertical flip; the second asked for horizontal, which would read 2.
  // Once a label is known, the later event's own attributes are not applied.
  EXPECT_EQ(Set(b).flip, 1);
}

TEST_F(PictAttributes, ReferenceNumberServices) {
  FakeSource attrs;
  attrs.Set("Flip", {"vertical"});
  const SInt32 ref = Alloc("first.pict", attrs);

  char text[256] = "";
  ZYMList refs = InitZYMList(sizeof(SInt16), structure, 2);
  ODEVparams split{};
  split.splitStimRefNum = {ref, text, refs};
  EXPECT_EQ(Send('Ospl', &split), 1);
  EXPECT_STREQ(text, "first.pict");
  ASSERT_EQ(refs->count, 1);
  EXPECT_EQ(*static_cast<SInt16*>(GetFromList(refs, 0)), Pair(ref).attribs);

  ODEVparams make{};
  // The set list filled by the split is passed straight on, so the new pair gets the same
  // attributes under another name. The -1 is there to be overwritten with the new number.
  make.makeStimRefNum = {refs, -1, const_cast<char*>("second.pict")};
  EXPECT_EQ(Send('Omks', &make), 1);
  ASSERT_GE(make.makeStimRefNum.refNum, 0);
  EXPECT_NE(make.makeStimRefNum.refNum, ref);
  EXPECT_EQ(Pair(make.makeStimRefNum.refNum).attribs, Pair(ref).attribs);
  EXPECT_EQ(Pair(make.makeStimRefNum.refNum).gWorld, nullptr);
  KillList(refs);

  ZYMList content = InitZYMList(0, Cstring, 2);
  AddToZYMList(content, "second.pict", 0);
  ODEVparams nsa{};
  nsa.newStimOldAttribs = {static_cast<SInt32>(ref), content};
  EXPECT_EQ(Send('Onsa', &nsa), 1);
  EXPECT_EQ(nsa.newStimOldAttribs.refNum, make.makeStimRefNum.refNum) << "the same pair, found again";
  AddToZYMList(content, "third.pict", 0);
  // The previous call replaced refNum with its result, so the original number is put back before
  // the next one.
  nsa.newStimOldAttribs.refNum = ref;
  // The content list now holds two names, and a picture event takes one, so the call is reported
  // and does not complete.
  EXPECT_FALSE(Completes([&] { Send('Onsa', &nsa); }));
  EXPECT_EQ(messages.last().text, "PICT event type takes only one stimulus. {SCR22}");
  KillList(content);
}

}  // namespace
