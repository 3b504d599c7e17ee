// The Net Station data records: their header, the keys cut from response
// labels and conditions, the variable keys, event records, and the room
// left in the 2308-byte buffer checked at every append.
#include "EgiTestSupport.h"

namespace {

using egi_test::Attribs;
using egi_test::EventSpec;
using egi_test::Read;
using egi_test::Record;

// Keeps the keys whose code starts with the prefix, in the order they stand in the record, so
// comparing the result checks order and numbering as well as the texts.
std::vector<std::pair<std::string, std::string>> TextKeys(const Record& r, const std::string& prefix) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Record::Key& k : r.keys)
    if (k.code.rfind(prefix, 0) == 0) out.emplace_back(k.code, k.Text());
  return out;
}

struct RecordTest : EgiTest {
  // Makes a response record for trial 1, which is added here unless the test has already built
  // one. The attributes are read anew on each call, so a test must set them before calling this. A
  // null label is passed on as index -1.
  Record Response(const char* label, SInt32 time = 250) {
    const SInt16 t = trials ? 1 : AddTrial("Cond", {{"Target", "", 1000, 200}});
    readDataOutFlags(nullptr);
    const DataRecord data{t, 1, 1, 1, 0, label ? Label(label) : SInt16{-1}, time, nullptr};
    tEGIBlock b;
    MakeRTDataBlock(&data, &b);
    EXPECT_LE(b.pos, kEGIBlockSize);
    return Read(b);
  }
};

TEST_F(RecordTest, AResponseRecordStartsAtItsStimulusOnsetPlusItsTime) {
  AddTrial("red", {{"Fix", "", 400, 100}, {"Target", "", 1000, 200}});
  readDataOutFlags(nullptr);
  // The response belongs to the second event, Target, so its onset of 1000 counts and not the 400
  // of Fix.
  const DataRecord data{1, 2, 2, 2, 0, Label("left"), 345, nullptr};
  tEGIBlock b;
  MakeRTDataBlock(&data, &b);
  const Record r = Read(b);
  // The length field leaves out the command letter and its own two bytes, hence the 3.
  EXPECT_EQ(r.length, static_cast<uint32_t>(b.pos - 3));
  EXPECT_EQ(r.length, r.bodySize);
  EXPECT_EQ(r.start, 1000 + 345);
  EXPECT_EQ(r.duration, 1);
  EXPECT_EQ(r.code, "RESP");
  EXPECT_EQ(r.label, "left") << "no fragmentation: the label whole";
  EXPECT_EQ(r.description, "");
  EXPECT_TRUE(TextKeys(r, "dR").empty());
  EXPECT_EQ(r.keyCount, static_cast<int>(r.keys.size()));
  // Find returns null for a missing key, so the test has to stop here before the pointer is used.
  ASSERT_NE(r.Find("rtim"), nullptr);
  EXPECT_EQ(r.Find("rtim")->type, "long");
  EXPECT_EQ(r.Find("rtim")->Number(), 345);
  ASSERT_NE(r.Find("gCDN"), nullptr);
  EXPECT_EQ(r.Find("gCDN")->Text(), "red");
}

// The attribute's characters are, in order, the separator between fields, the one between field
// and value, and the one written to the host. An empty attribute still cuts, with the '#' and '>'
// set up by the fixture. With "#:=", a:1#b becomes "a=1" and "b=", so a field without a value
// keeps its separator, while the empty fields of ##a:1## give no key and use up no number.
TEST_F(RecordTest, ALabelIsCutIntoFieldValuePairsWithTheLabelSeparators) {
  const struct {
    const char* separators;
    const char* label;
    std::vector<std::pair<std::string, std::string>> keys;
  } cases[] = {
      {"", "RT>fast#hand>left", {{"dR00", "RT>fast"}, {"dR01", "hand>left"}}},
      {"#:=", "a:1#b", {{"dR00", "a=1"}, {"dR01", "b="}}},
      {"#:=", "##a:1##", {{"dR00", "a=1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Attribs()["EGISResponseLabelSep"] = c.separators;
    const Record r = Response(c.label);
    // A label that is cut no longer stands in the record's header; a fixed text takes its place.
    EXPECT_EQ(r.label, "RT");
    EXPECT_EQ(TextKeys(r, "dR"), c.keys);
    EXPECT_EQ(r.keyCount, static_cast<int>(r.keys.size()));
  }
}

// Without the attribute the condition goes whole under gCDN. An empty one cuts it at spaces, and
// the double space in "red  big" makes no empty key. With ";=" the third character is missing, so
// the fixture's '>' is written and a=1 becomes "a>1".
TEST_F(RecordTest, TheConditionGoesWholeOrCutAsItsModeSays) {
  const struct {
    const char* separators;  // null: no attribute
    const char* condition;
    std::vector<std::pair<std::string, std::string>> keys;
  } cases[] = {
      {nullptr, "Cond>red#Size>big", {{"gCDN", "Cond>red#Size>big"}}},
      {"", "red  big", {{"gC00", "red"}, {"gC01", "big"}}},
      {"#>", "Cond>red#Size>big", {{"gC00", "Cond>red"}, {"gC01", "Size>big"}}},
      {";=", "a=1;b=2", {{"gC00", "a>1"}, {"gC01", "b>2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    if (trials) KillList(trials);
    // AddTrial starts a new list only when this is null. The new trial is then number 1 again, the
    // one Response uses.
    trials = nullptr;
    Attribs().clear();
    if (c.separators) Attribs()["EGISConditionSep"] = c.separators;
    AddTrial(c.condition, {{"Target", "", 0, 0}});
    const Record r = Response("x");
    EXPECT_EQ(TextKeys(r, "gC"), c.keys);
  }
}

// The number in the code is the variable's place in the attribute, counted from 0. Missing takes
// place 1 without getting a key, so Hits is gV02 and not gV01.
TEST_F(RecordTest, OnlyVariablesTheRunTimeKnowsGetKeysNumberedByTheirPlace) {
  Variable("Score", 10);
  Variable("Hits", 3);
  Attribs()["EGISVarData"] = "Score Missing Hits";
  const Record r = Response("x");
  EXPECT_EQ(TextKeys(r, "gV"), (std::vector<std::pair<std::string, std::string>>{{"gV00", "Score 10"},
                                                                                  {"gV02", "Hits 3"}}));
  EXPECT_EQ(r.keyCount, static_cast<int>(r.keys.size()));
  const std::string logged = LogText();
  EXPECT_NE(logged.find("EGISVarData got [Score Missing Hits]\r"), std::string::npos) << logged;
  EXPECT_NE(logged.find("EGISVarData: found [Missing]\r"), std::string::npos);
}

TEST_F(RecordTest, AnEventRecordCarriesTheEventsNameTrialAndNumber) {
  const SInt16 t = AddTrial("blue", {{"Fix", "", 100, 50}, {"Go", "EGI", 700, 300}});
  readDataOutFlags(nullptr);
  tEGIBlock b;
  MakeEventDataBlock(t, 2, &b);
  const Record r = Read(b);
  // The code is four bytes wide, so the short name is filled up with zeros. The length is given
  // explicitly because the string would otherwise end at the first zero.
  EXPECT_EQ(r.code, std::string("Go\0\0", 4));
  EXPECT_EQ(r.label, "Go");
  char none[kQORXNameSize];
  // AddTrial gives its events the type -1, so the description must be whatever name the module's
  // own lookup returns for -1.
  ODEVRefToName(-1, none);
  EXPECT_EQ(r.description, none);
  EXPECT_EQ(r.start, 700);
  EXPECT_EQ(r.duration, 300);
  ASSERT_EQ(r.keys.size(), 4u);
  EXPECT_EQ(r.keys[0].code, "trl#");
  EXPECT_EQ(r.keys[0].type, "shor");
  EXPECT_EQ(r.keys[0].Number(), t);
  EXPECT_EQ(r.keys[1].code, "evt#");
  EXPECT_EQ(r.keys[1].Number(), 2);
  EXPECT_EQ(r.keys[2].code, "eStr");
  EXPECT_EQ(r.keys[2].Text(), "");
  EXPECT_EQ(r.keys[3].Text(), "blue");
  EXPECT_EQ(r.length, static_cast<uint32_t>(b.pos - 3));
}

// A key that would pass the buffer's end is left out; the record stays
// whole and says how many keys it has.
TEST_F(RecordTest, KeysThatDoNotFitAreLeftOutAndLogged) {
  // Both conditions are too big for the 2308-byte buffer: the first as a single key, the second
  // because 400 one-letter words need 11 bytes each (code 4, type 4, length 2, text 1), 4400 in
  // all.
  const std::string longCondition(3000, 'c');
  std::string manyWords;
  for (int i = 0; i < 400; ++i) manyWords += "w ";
  const struct {
    const char* separators;
    std::string condition;
  } cases[] = {{nullptr, longCondition}, {"", manyWords}};
  for (const auto& c : cases) {
    if (trials) KillList(trials);
    trials = nullptr;
    Attribs().clear();
    if (c.separators) Attribs()["EGISConditionSep"] = c.separators;
    const SInt16 t = AddTrial(c.condition.c_str(), {{std::string(300, 'n'), "", 0, 0}});
    readDataOutFlags(nullptr);
    tEGIBlock b;
    MakeEventDataBlock(t, 1, &b);
    EXPECT_LE(b.pos, kEGIBlockSize);
    const Record r = Read(b);
    EXPECT_EQ(r.label, std::string(255, 'n')) << "a label is cut at 255 characters";
    EXPECT_EQ(r.keyCount, static_cast<int>(r.keys.size()));
    // The key count is a single byte in the record, so it could not tell of more than 255 keys.
    EXPECT_LE(r.keys.size(), 255u);
    EXPECT_EQ(r.length, r.bodySize);
    // The trial number, event number and eStr come before the condition, so they still fit when
    // the condition does not.
    ASSERT_GE(r.keys.size(), 3u);
    EXPECT_EQ(r.keys[0].code, "trl#");
  }
  const std::string logged = LogText();
  EXPECT_NE(logged.find("key 'gCDN' (3000 bytes) left out: no room left in the record\r"), std::string::npos)
      << logged;
  // The words fill the record long before 255 keys (a key takes 10 bytes
  // and more), each that does not fit with its own line.
  size_t lines = 0;
  for (size_t at = logged.find("(1 bytes) left out: no room left in the record\r"); at != std::string::npos;
       at = logged.find("(1 bytes) left out", at + 1))
    ++lines;
  // Even an empty buffer would hold at most 2308 / 11 = 209 of these keys, so at least 191 of the
  // 400 words are left out.
  EXPECT_GT(lines, 100u);
}

// The code is four characters packed into one integer, and the number overwrites the last digits
// of them, padded with zeros. A number that is negative or needs more digits leaves the code as it
// was: 100 in two digits keeps gC00, while 999 in three also replaces the C.
TEST(NumberedKeyCode, TheLastDigitsAreReplacedWhenTheNumberFits) {
  const struct {
    SInt32 code;
    int n, digits;
    SInt32 result;
  } cases[] = {{'gC00', 5, 2, 'gC05'},  {'gC00', 42, 2, 'gC42'}, {'gC00', 100, 2, 'gC00'}, {'gC00', 9, 1, 'gC09'},
               {'gC00', 10, 1, 'gC00'}, {'gC00', 999, 3, 'g999'}, {'gC00', -1, 2, 'gC00'}};
  for (const auto& c : cases) EXPECT_EQ(NumberedKeyCode(c.code, c.n, c.digits), c.result) << c.n;
}

// The input devices' fields by name: only known ones are sent, in their
// place among the device's fields.
TEST_F(RecordTest, InputFieldsAreSentByTheirNames) {
  device_test::Input(1).dataTemplate =
      device_test::Template({{"key", "String"}, {"rt", "Long_Integer"}, {"x", "Integer"}});
  // One value of each field in template order: 256 bytes for the string, 4 for the long integer
  // and 2 for the integer.
  device_test::Input(1).data.assign(256 + 4 + 2, 0);
  device_test::Input(1).numFields = 3;
  // One part for each field, separated by colons.
  device_test::Input(1).dataText = "q:250:-17";
  ASSERT_NE(ConnectIDEV("In1", WARN), 0);
  readDataOutFlags(nullptr);
  // Opening the data file builds the map from the device's fields to key codes, so the device must
  // be connected before this.
  Send(kDFILOpen);
  ASSERT_EQ(idevDataMapSize, 3);
  EXPECT_EQ(idevDataMap[0], SInt32('rKey'));
  // The unknown field rt keeps its slot with -1. Were it dropped, x would move to index 1 and be
  // paired with the text 250 instead of -17.
  EXPECT_EQ(idevDataMap[1], -1);
  EXPECT_EQ(idevDataMap[2], SInt32('rMsX'));

  const SInt16 t = AddTrial("c", {{"Target", "", 0, 0}});
  std::vector<char> saved(300);
  const DataRecord data{t, 1, 1, 1, 0, -1, 5, saved.data()};
  tEGIBlock b;
  MakeRTDataBlock(&data, &b);
  const Record r = Read(b);
  ASSERT_NE(r.Find("rKey"), nullptr);
  EXPECT_EQ(r.Find("rKey")->type, "TEXT");
  EXPECT_EQ(r.Find("rKey")->Text(), "q");
  ASSERT_NE(r.Find("rMsX"), nullptr);
  EXPECT_EQ(r.Find("rMsX")->type, "shor");
  EXPECT_EQ(r.Find("rMsX")->Number(), -17);
  EXPECT_EQ(r.keys.size(), 4u) << "the condition, rtim, the key and x";
}

}  // namespace
