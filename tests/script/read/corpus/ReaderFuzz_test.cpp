// The reader under damaged and random input: scripts of the corpus with
// bytes changed, lines cut, copied and moved, include lines to missing and
// self-including files added, and random texts through the TEXT
// pseudo-file. Whatever the input, reading ends, the slots keep their
// shape, and the text of the script file itself comes back complete with
// its line ends made CR.
#include <fstream>
#include <random>

#include "CorpusFixture.h"
#include "foundations/files/TextPseudoFile.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// CR LF and LF become CR.
std::string OneLineEnd(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') i++;
    out.push_back(s[i] == '\n' ? '\r' : s[i]);
  }
  return out;
}

// Reads in a scratch folder holding a copy of the corpus's included and
// data files, so that the damaged scripts still find them.
class ReaderFuzz : public CorpusTest {
 protected:
  void SetUp() override {
    CorpusTest::SetUp();
    namespace fs = std::filesystem;
    for (const char* sub : {"lib", "data"})
      fs::copy(fs::path(CorpusDir()) / sub, fs::path(dir) / sub, fs::copy_options::recursive);
    ASSERT_EQ(GetPOSIXFolderID(dir, &defaultVRefNum, &defaultProjectDir), noErr);
    HSetVol(nullptr, defaultVRefNum, defaultProjectDir);
  }

  std::mt19937 rng{20261226};

  size_t Pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; }

  char RandomChar() {
    static const char special[] = "\"#:>{}()[]@^?.-+*/%$!=<|&~`\r\n\t ,;f";
    if (Pick(3)) return special[Pick(sizeof special - 1)];
    return static_cast<char>(1 + Pick(255));  // never a NUL: it ends a line's text
  }

  std::string Mutate(std::string s) {
    const int edits = 1 + static_cast<int>(Pick(8));
    for (int e = 0; e < edits; e++) {
      switch (Pick(8)) {
        case 0:
          if (!s.empty()) s[Pick(s.size())] = RandomChar();
          break;
        case 1:
          s.insert(Pick(s.size() + 1), std::string(1 + Pick(4), RandomChar()));
          break;
        case 2:
          if (!s.empty()) {
            size_t at = Pick(s.size());
            s.erase(at, Pick(std::min<size_t>(200, s.size() - at)));
          }
          break;
        case 3:
          if (!s.empty()) {
            size_t at = Pick(s.size());
            std::string piece = s.substr(at, Pick(300));
            s.insert(Pick(s.size() + 1), piece);
          }
          break;
        case 4: {
          static const char* lines[] = {"\r#include inc.txt\r", "\r#include main.txt\r", "\r#library gone.txt\r",
                                        "\r#include\r", "\r#include \"\r", "\r#noappend\r", "\r#> block\r",
                                        "\rX:: \"open\r", "\rY:: {a::b}\r"};
          s.insert(Pick(s.size() + 1), lines[Pick(std::size(lines))]);
          break;
        }
        case 5:
          s.insert(Pick(s.size() + 1), std::string(400 + Pick(1200), 'x'));
          break;
        case 6:
          for (char& c : s)
            if (c == '\r' && !Pick(3)) c = '\n';
          break;
        default:
          if (!s.empty()) s.resize(Pick(s.size()));
          break;
      }
    }
    return s;
  }

  // The strings of the script file itself, include blocks by their line.
  static std::string OwnText() {
    std::string out;
    for (SInt16 i = 0; i < scriptStringCount; i++) {
      const char* s = ConfigStrings[i];
      if (!IsConfigString(s)) continue;
      out += s;
      if (IsIncludeLine(s)) i = IncludeBlockEnd(ConfigStrings, i, NumConfigStrings);
    }
    return out;
  }

  // The slots form well-nested include blocks and every entry index names
  // its slot.
  static void CheckShape() {
    ASSERT_GE(NumConfigStrings, 1);
    ASSERT_LE(scriptStringCount, NumConfigStrings);
    EXPECT_EQ(ConfigStrings[NumConfigStrings], nullptr);
    EXPECT_EQ(ConfigStrings[scriptStringCount], nullptr);
    for (SInt16 i = 0; i < NumConfigStrings; i++) {
      const char* s = ConfigStrings[i];
      if (s == kPendingIncludeMark || s == kFailedIncludeMark) {
        ASSERT_GT(i, 0);
        EXPECT_TRUE(IsIncludeLine(ConfigStrings[i - 1])) << i;
        EXPECT_EQ(ConfigStrings[i + 1], nullptr) << i;
      }
      if (IsConfigString(s) && IsIncludeLine(s)) {
        const char* slot = ConfigStrings[i + 1];
        EXPECT_TRUE(!slot || slot == kFailedIncludeMark) << i;
        EXPECT_LT(IncludeBlockEnd(ConfigStrings, i, NumConfigStrings), NumConfigStrings) << i;
      }
    }
    EXPECT_EQ(NumConfigLocations, NumConfigStrings);
    for (SInt16 k = 1; k <= NumConfigLocations; k++) EXPECT_EQ(ConfigLocations[k], k - 1);
  }
};

TEST_F(ReaderFuzz, DamagedScriptsReadCompletelyOrNotAtAll) {
  std::vector<std::string> seeds;
  for (const auto& p : CorpusScripts()) seeds.push_back(ReadAll(p));
  ASSERT_FALSE(seeds.empty());
  int read = 0;
  for (int round = 0; round < 400; round++) {
    SCOPED_TRACE(round);
    std::string text = Mutate(seeds[Pick(seeds.size())]);
    // The header stays most of the time, so that most rounds are read.
    if (Pick(4)) text = Header() + text.substr(std::min<size_t>(text.size(), Header().size()));
    std::string inc = Pick(2) ? Header() + "I:: 1\r#include main.txt\r" : Mutate(seeds[Pick(seeds.size())]);
    Write("main.txt", text);
    Write("inc.txt", inc);
    seen().clear();
    ScriptRec* script = Open("main.txt");
    if (!script) continue;
    read++;
    CheckShape();
    EXPECT_EQ(OneLineEnd(OwnText()), OneLineEnd(text));
    Close(script);
  }
  // Most rounds keep a header and so are read: the checks above ran.
  EXPECT_GT(read, 200);
}

TEST_F(ReaderFuzz, RandomTextsThroughTheTextPseudoFile) {
  UseScratchZone();
  DoNotLoadIncludes = 1;
  for (int round = 0; round < 400; round++) {
    SCOPED_TRACE(round);
    std::string text;
    const size_t n = Pick(4) ? Pick(300) : 500 + Pick(3000);
    for (size_t i = 0; i < n; i++) text.push_back(RandomChar());
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    FILE* f = TEXTfopen(buffer.data());
    ASSERT_NE(f, nullptr);
    infstr result = newinfstr(500);
    CLoadFromDisk(f, result, TEXTgets, TEXTmove);
    TEXTfclose(f);
    SInt32 count = ArrayCount(result);
    ASSERT_GE(count, 2);
    EXPECT_EQ(ArrayAt(result, count - 1), nullptr);
    std::string joined;
    for (SInt32 i = 0; i < count - 1; i++) {
      std::string s = SlotText(ArrayAt(result, i));
      ASSERT_NE(s, kNull) << i;
      // An include line keeps the LF the pseudo-file ends its lines with.
      if (IsIncludeLine(s.c_str()) && !s.empty() && s.back() == '\n') s.back() = '\r';
      joined += s;
    }
    // The pseudo-file ends every line, the last one too, with a line end.
    EXPECT_EQ(joined, text + "\r");
    tossinfstr(result);
  }
  DoNotLoadIncludes = 0;
}

}  // namespace
