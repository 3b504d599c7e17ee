// The reader's refusals (a file that includes itself, includes nested too
// deeply, a script too long for 16-bit counts) are told in the texts of the
// script-message list, so they can be translated with the rest.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ScriptFileFixture.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

struct RefusalCase {
  const char* what;
  short slot;
  const char* named;  // the name the message gives
  Files (*files)();   // the script opened is "main.txt"
  bool opens;         // whether the script is read at all
};

std::string Text(const std::vector<std::string>& lines) {
  std::string s = std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r";
  for (auto& l : lines) s += l + "\r";
  return s;
}

std::string Chained(int i) { return "d" + std::to_string(i) + ".txt"; }

const RefusalCase kCases[] = {
    {"self include", __cfs_INSI, "main.txt", [] { return Files{{"main.txt", Text({"S:: 1", "#include main.txt"})}}; },
     true},
    {"include depth", __cfs_INTD, "d64.txt",
     [] {
       // main.txt is the first of the chain; d64 would be read 65 deep.
       Files files{{"main.txt", Text({"#include " + Chained(1)})}};
       for (int i = 1; i <= kMaxIncludeDepth; i++)
         files.push_back({Chained(i), Text({"D" + std::to_string(i) + ":: 1", "#include " + Chained(i + 1)})});
       return files;
     },
     true},
    {"too many strings", __cfs_TMCS, "main.txt",
     [] {
       std::vector<std::string> lines;
       for (int i = 0; i < 33000; i++) lines.push_back("E" + std::to_string(i) + ":: 1");
       return Files{{"main.txt", Text(lines)}};
     },
     false},
};

TEST_F(ScriptFileTest, RefusalsAreToldInTheirOwnScriptMessage) {
  for (const RefusalCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // The shipped text first, then a stand-in text in the same slot, which
    // the message must follow.
    const std::string shipped = ScriptMessage(c.slot);
    ASSERT_NE(shipped.find("%.200s"), std::string::npos);
    char standIn[] = "Refused: %.200s";
    for (const char* text : {shipped.c_str(), static_cast<const char*>(standIn)}) {
      char expected[300];
      std::snprintf(expected, sizeof expected, text, c.named);
      char* saved = constantStrings[ZYM_SCRIPT_MESSAGES][c.slot];
      std::string kept = text;  // `shipped` is read while the slot is swapped
      constantStrings[ZYM_SCRIPT_MESSAGES][c.slot] = kept.data();
      for (const auto& [name, bytes] : c.files()) Write(name, bytes);
      seen().clear();
      ScriptRec* script = Open("main.txt");
      constantStrings[ZYM_SCRIPT_MESSAGES][c.slot] = saved;
      EXPECT_EQ(script != nullptr, c.opens);
      ASSERT_EQ(seen().size(), 1u);
      EXPECT_EQ(seen()[0].text, expected);
      if (script) Close(script);
    }
  }
}

}  // namespace
