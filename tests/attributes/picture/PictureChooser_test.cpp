// The picture chooser: the chosen 'PICT' file written as token 0 in the
// script's file notation, Cancel, and the experiment's resource files
// opened around the chooser (missing and damaged ones reported alike).
#include <fstream>

#include "attributes/lists/ListsTestSupport.h"

SInt16 PictureMain(SInt32 msg, SInt16, void* data, SInt32);

namespace {

using Strings = std::vector<std::string>;

class PictureChooserTest : public ListsTest {
 protected:
  // The picture attribute "Pic" and an experiment with the given "Resources" line.
  void Use(const char* resources) {
    static std::string exp;
    exp = std::string("Exp1::\r") + (resources ? std::string(" Resources: ") + resources + "\r" : "");
    Script({exp.c_str(), "Pic:: \"old.pict\" more\r"}, "Exp1");
  }
  std::vector<std::string> Headers() const {
    std::vector<std::string> out;
    for (const CapturedMessage& m : messages.all()) out.push_back(m.header);
    return out;
  }
};

TEST_F(PictureChooserTest, TheChosenFileReplacesOnlyTokenZero) {
  struct Case {
    const char* file;
    const char* starts;
    bool atNotation;
  } cases[] = {{"Exp/a.pict", "a.pict", false}, {"Other/b.pict", "b.pict @ ", true}};
  for (const Case& c : cases) {
    Use(nullptr);
    chooser.QueueChoice(Spec(c.file, 'PICT'));
    EXPECT_EQ(RunMain(PictureMain, "Pic"), 1) << c.file;
    const Strings v = Values("Pic");
    ASSERT_EQ(v.size(), 2u) << c.file;
    if (c.atNotation) {
      EXPECT_EQ(v[0].rfind(c.starts, 0), 0u) << v[0];
      EXPECT_EQ(v[0].back(), ':') << v[0];
      EXPECT_NE(v[0].find("Other:"), std::string::npos) << v[0];
    } else {
      EXPECT_EQ(v[0], c.starts);
    }
    EXPECT_EQ(v[1], "more");
    ASSERT_EQ(chooser.openRequests.size(), 1u);
    EXPECT_EQ(chooser.openRequests[0].types, (std::vector<OSType>{'PICT'}));
    chooser.openRequests.clear();
  }
}

TEST_F(PictureChooserTest, CancelWritesNothing) {
  Use(nullptr);
  chooser.QueueCancel();
  EXPECT_EQ(RunMain(PictureMain, "Pic"), 0);
  EXPECT_EQ(Values("Pic"), (Strings{"old.pict", "more"}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(PictureChooserTest, ResourceFilesThatCannotBeOpenedAreReportedOnceEach) {
  // Bytes that are no resource file: refused like a missing file.
  std::ofstream(disk.root + "/Exp/bad.rsrc") << std::string(300, '\xFF');
  struct Case {
    const char* resources;
    size_t messages;
  } cases[] = {{nullptr, 0}, {"\"missing.rsrc\"", 1}, {"\"bad.rsrc\"", 1}, {"\"missing.rsrc\" \"bad.rsrc\"", 2}};
  for (const Case& c : cases) {
    messages.clear();
    Use(c.resources);
    chooser.QueueCancel();
    EXPECT_EQ(RunMain(PictureMain, "Pic"), 0);
    EXPECT_EQ(Texts().size(), c.messages) << (c.resources ? c.resources : "none");
    for (const std::string& h : Headers()) EXPECT_EQ(h, "Builder Error");
    if (c.messages) {
      EXPECT_NE(Texts()[0].find("not found (Err = "), std::string::npos) << Texts()[0];
    }
  }
}

}  // namespace
