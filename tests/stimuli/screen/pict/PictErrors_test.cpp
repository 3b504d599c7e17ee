// Failures of picture events: missing, short and damaged pictures on both
// roads (streamed and kept), refused stimulus counts, and mutated files,
// none of which leaves a file open or a half-drawn world behind.
#include <random>

#include "PictTestSupport.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/graphics/pixels/GWorld.h"
#include "stimuli/screen/window/ScreenColors.h"

namespace {

class PictErrors : public PictTest {
 protected:
  // Loads `name` with `features`; the one message's text, "" for none.
  std::string LoadFails(const std::string& name, const char* features, bool* loaded = nullptr) {
    messages.clear();
    FakeSource attrs;
    SetPort(attrs, "20 30 20 30 0");
    if (features) attrs.Set("Feature", {features});
    const SInt32 ref = Alloc(name, attrs);
    if (ref < 0) return "no reference";
    const bool completed = Load(ref);
    if (loaded) *loaded = Pair(ref).gWorld != nullptr;
    if (completed) return messages.count() ? "completed with a message" : "";
    return messages.count() == 1 ? messages.last().text : "messages: " + std::to_string(messages.count());
  }
};

TEST_F(PictErrors, MissingShortAndDamagedPicturesAreReportedAndLeaveNothingBehind) {
  MagickPict(TwoColours(), "good.pict");
  const std::string good = ReadBack("good.pict");
  Write("empty.pict", "");
  Write("300.pict", std::string(300, 'x'));
  Write("522.pict", good.substr(0, 522));
  Write("cut.pict", good.substr(0, good.size() - 40));
  // A version 1 picture whose exact size runs past the file's bytes.
  Write("size.pict", std::string(512, 'h') + std::string("\x01\x00\x00\x00\x00\x00\x00\x0A\x00\x14\x11\x01", 12));
  // A version 2 comment whose length runs past the file's bytes.
  Write("oplen.pict", std::string(512, 'h') +
                          std::string("\x00\x00\x00\x00\x00\x00\x00\x05\x00\x11\x00\x11\x02\xFF"
                                      "\x00\xA1\x00\x01\x7F\xFF", 20) +
                          std::string(10, '\x01') + std::string("\x00\xFF", 2));

  struct Case {
    const char* name;
    const char* features;
    std::string text;
  };
  auto read = [](const char* n) { return std::string("Error reading PICT \"") + n + "\" {SCR06}"; };
  const Case cases[] = {
      {"missing.pict", nullptr, "Unable to find PICT resource or file \"missing.pict\" {SCR02}"},
      {"missing.pict", "KEEP_PICT", "Unable to find PICT resource or file \"missing.pict\" {SCR02}"},
      {"empty.pict", nullptr, read("empty.pict")},
      {"300.pict", nullptr, read("300.pict")},
      {"300.pict", "KEEP_PICT", read("300.pict")},
      {"522.pict", nullptr, read("522.pict")},
      {"522.pict", "KEEP_PICT", read("522.pict")},
      {"cut.pict", nullptr, read("cut.pict")},
      {"cut.pict", "KEEP_PICT", read("cut.pict")},
      {"size.pict", nullptr, read("size.pict")},
      {"size.pict", "KEEP_PICT", read("size.pict")},
      {"oplen.pict", nullptr, read("oplen.pict")},
      {"oplen.pict", "KEEP_PICT", read("oplen.pict")},
  };
  const int before = OpenDescriptors();
  for (const Case& c : cases) {
    bool loaded = true;
    EXPECT_EQ(LoadFails(c.name, c.features, &loaded), c.text) << c.name << " " << (c.features ? c.features : "");
    EXPECT_FALSE(loaded) << "a failed load leaves the pair unloaded: " << c.name;
    EXPECT_EQ(messages.count() ? messages.last().header : "", "Screen Manager Error");
    EXPECT_EQ(messages.count() ? messages.last().defaultCode : 0, MSG_CANCEL) << "Cancel only";
    EXPECT_EQ(OpenDescriptors(), before) << "no file left open: " << c.name;
    EXPECT_EQ(PICTfile, nullptr);
  }
  EXPECT_EQ(LoadFails("good.pict", nullptr), "");
  EXPECT_EQ(LoadFails("good.pict", "KEEP_PICT"), "");
}

TEST_F(PictErrors, StreamingReadsThePictureAndNeitherPastItNorPastTheFile) {
  MagickPict(ManyColours(), "many.pict");
  const std::string good = ReadBack("many.pict");
  Write("tail.pict", good + std::string(5000, '\xA1'));
  EXPECT_EQ(LoadFails("tail.pict", nullptr), "");
  // The renderer ends at the end opcode, the file's last two bytes here.
  EXPECT_EQ(pict_test::StreamedBytes(), static_cast<SInt64>(good.size() - 522));

  Write("short.pict", good.substr(0, good.size() - 300));
  pict_test::ResetPictureReads();
  EXPECT_NE(LoadFails("short.pict", nullptr), "");
  EXPECT_EQ(pict_test::StreamedBytes(), static_cast<SInt64>(good.size() - 300 - 522)) << "up to the end, not past";
}

TEST_F(PictErrors, AKeptPictureIsNotKeptWhenItsLoadFails) {
  MagickPict(TwoColours(), "good.pict");
  const std::string good = ReadBack("good.pict");
  Write("p.pict", good.substr(0, good.size() - 40));
  EXPECT_NE(LoadFails("p.pict", "KEEP_PICT"), "");
  ASSERT_EQ(PICT_StimulusList->count, 1);
  EXPECT_EQ(static_cast<PICTStim*>(GetFromList(PICT_StimulusList, 0))->pict, nullptr);
  Write("p.pict", good);  // mended on disk: the next load reads it afresh
  EXPECT_EQ(LoadFails("p.pict", "KEEP_PICT"), "");
  EXPECT_NE(static_cast<PICTStim*>(GetFromList(PICT_StimulusList, 0))->pict, nullptr);
}

// Worlds made while held cancel at their first copy of pixels, not at the
// erase that makes them: a load is cancelled while drawing its picture.
class CancelPictureCopies {
 public:
  CancelPictureCopies() {
    gworld_test::SetNewGWorldHook([](GWorldPtr world) {
      static QDProcs procs = [] {
        QDProcs p{};
        SetStdProcs(&p);
        p.bitsProc = [](const BitMap*, const Rect*, const Rect*, int16_t, RgnHandle) { DoCancelStack(); };
        return p;
      }();
      world->grafProcs = &procs;
    });
  }
  ~CancelPictureCopies() { gworld_test::SetNewGWorldHook(nullptr); }
  CancelPictureCopies(const CancelPictureCopies&) = delete;
  CancelPictureCopies& operator=(const CancelPictureCopies&) = delete;
};

// A load cancelled in the middle of drawing its picture lowers the black
// on white it raised for the drawing, so later draws keep their colours.
TEST_F(PictErrors, ALoadCancelledWhileDrawingLeavesNoBlackOnWhiteRaised) {
  MagickPict(TwoColours(), "good.pict");
  bool loaded = true;
  {
    CancelPictureCopies cancelling;
    EXPECT_EQ(LoadFails("good.pict", "KEEP_PICT", &loaded), "messages: 0") << "cancelled, nothing reported";
  }
  EXPECT_FALSE(loaded);
  EXPECT_EQ(fb_bw_level, 0);
  EXPECT_EQ(LoadFails("good.pict", "KEEP_PICT", &loaded), "");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(fb_bw_level, 0);
}

TEST_F(PictErrors, OnePictureAnEvent) {
  struct Case {
    std::vector<std::string> values;
    std::string text;
  };
  const Case cases[] = {
      {{"a", "b"}, "PICT event type takes only one stimulus. {SCR22}"},
      {{}, "No stimulus specified for PICT type event.{SCR23}"},
  };
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_EQ(Alloc(c.values), -1);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().header, "Screen Manager Error");
    EXPECT_EQ(messages.last().text.substr(0, c.text.size()), c.text);
  }
}

// Every byte of a mutated picture is outside input: both roads must stop
// cleanly, under the sanitizers, whatever the bytes say.
TEST_F(PictErrors, MutatedPicturesRunClean) {
  MagickPict(TwoColours(), "two.pict");
  MagickPict(ManyColours(), "many.pict");
  const std::string seeds[] = {ReadBack("two.pict"), ReadBack("many.pict")};
  std::mt19937 rng(45);
  const int before = OpenDescriptors();
  for (int i = 0; i < 120; ++i) {
    std::string bytes = seeds[i % 2];
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      const size_t at = 512 + rng() % (bytes.size() - 512);
      switch (rng() % 3) {
        case 0: bytes[at] = static_cast<char>(rng()); break;
        case 1: bytes.resize(at); break;
        default: bytes.insert(at, 1 + rng() % 8, static_cast<char>(rng())); break;
      }
      if (bytes.size() <= 513) break;
    }
    Write("m.pict", bytes);
    const std::string text = LoadFails("m.pict", i % 4 < 2 ? nullptr : "KEEP_PICT");
    if (!text.empty()) {
      EXPECT_EQ(text, "Error reading PICT \"m.pict\" {SCR06}") << i;
    }
    Send('Ofre');
    Send('Oini');
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
