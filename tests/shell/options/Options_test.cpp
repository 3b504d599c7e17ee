// The options record: its stored layout, loading (creating a missing
// record, completing a short one, reading odd values) and saving.
#include "shell/startup/Options.h"

#include <cstring>

#include "platform/memory/Memory.h"
#include "shell/ShellFixture.h"

namespace {

// Resource description bytes as hex.
std::string Hex(const std::vector<unsigned char>& bytes) {
  // Gives one description line with two digits for each byte: {0x0A, 0xFF} becomes "  hex 0AFF"
  // and a line end.
  std::string out = "  hex ";
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X", c);
    out += b;
  }
  return out + "\n";
}

// Bytes count up from `seed` and wrap at 256, so a shifted or misplaced copy shows. With seed
// 0x90, byte 112 is 0x00 and byte 120 is 0x08.
std::vector<unsigned char> Pattern(size_t n, unsigned char seed) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(seed + i);
  return v;
}

std::string Resource(const char* type, int id, const char* name, const std::vector<unsigned char>& bytes) {
  return std::string("resource '") + type + "' " + std::to_string(id) + " \"" + name + "\"\n" + Hex(bytes) + "end\n";
}

// Copies the block out, so the result stays valid when the handle's memory moves or its file is
// closed.
std::vector<unsigned char> Bytes(Handle h) {
  const auto* p = reinterpret_cast<const unsigned char*>(*h);
  return std::vector<unsigned char>(p, p + GetHandleSize(h));
}

struct OptionsTest : ShellTest {
  // A file with the built-in defaults `defaults` (pattern 0x40 + i when
  // none given) and, above it, a settings-like file with `stored` as
  // 'OPTN' 0 unless empty. Answers the upper file.
  SInt16 Files(const std::vector<unsigned char>& stored, const std::vector<unsigned char>& defaults) {
    // With empty `defaults` no defaults file is opened at all; the tests of missing defaults
    // depend on this.
    if (!defaults.empty())
      OpenResources(appDir + "/defaults.rsrc", Resource("OPTN", 129, kBuiltInDefaultOptions, defaults));
    // With empty `stored` the file still gets an unrelated 'STR ' 1, so it opens as a resource
    // file but has no 'OPTN' 0.
    const std::string text = stored.empty() ? "resource 'STR ' 1\n  \"x\"\nend\n" : Resource("OPTN", 0, "Options", stored);
    // Opened last, so it is searched before the defaults, and writable because loading may add or
    // lengthen the record.
    return OpenResources(appDir + "/settings.rsrc", text, fsRdWrPerm);
  }
};

// For each 16-bit field, one value is placed in otherwise zero bytes, read, compared and written
// back. A field read from a neighbour's offset, or two fields sharing one, would fail.
TEST_F(OptionsTest, EveryFieldSitsAtItsOffset) {
  struct Case {
    size_t offset;
    short OptionRecord::*field;
  };
  // The table leaves out offsets 4 to 7 and 14 to 45, which belong to historicalNUseless and
  // defFileName; those are checked after the loop.
  const Case cases[] = {
      {0, &OptionRecord::autoSave},          {2, &OptionRecord::interactiveEdit},
      {8, &OptionRecord::safetyLevel},       {10, &OptionRecord::interactiveScroll},
      {12, &OptionRecord::imsFileFormat},    {46, &OptionRecord::wrapAround},
      {48, &OptionRecord::extraClick},       {50, &OptionRecord::trialCountOverride},
      {52, &OptionRecord::openNewPage},      {54, &OptionRecord::saveExpInfo},
      {56, &OptionRecord::useIMSVolumeRef},  {58, &OptionRecord::shortMenusOn},
      {60, &OptionRecord::backgroundTimebar}, {62, &OptionRecord::extraOptionE},
      {64, &OptionRecord::caseSensitiveSearch}, {66, &OptionRecord::matchWordSearch},
      {68, &OptionRecord::switchToEditor},   {70, &OptionRecord::autoTab},
      {72, &OptionRecord::typeSuspendTime},  {74, &OptionRecord::builderOn},
      {76, &OptionRecord::defPathNames},     {78, &OptionRecord::rememWindows},
      {80, &OptionRecord::sortAlphab},       {82, &OptionRecord::askObjName},
      {84, &OptionRecord::extraOption1},     {86, &OptionRecord::teWrapDefault},
      {88, &OptionRecord::showTrialCount},   {90, &OptionRecord::tempTimeStep},
      {92, &OptionRecord::showFactors},      {94, &OptionRecord::displayVert},
      {96, &OptionRecord::designModeOn},     {98, &OptionRecord::fixedTrashCan},
      {100, &OptionRecord::paletteOpen},     {102, &OptionRecord::paletteMagnet},
      {104, &OptionRecord::eventsDisplayed}, {106, &OptionRecord::usePalette},
      {108, &OptionRecord::hierarchyOpen},   {110, &OptionRecord::nameChangePause},
      {112, &OptionRecord::switchToConnect}, {114, &OptionRecord::factorTableOpen},
      {116, &OptionRecord::blockStyleIcons}, {118, &OptionRecord::helpSearchText},
      {120, &OptionRecord::tableChooserOpen}, {122, &OptionRecord::noQuickChange},
      {124, &OptionRecord::standardEditorKeys}, {126, &OptionRecord::extraOption_k},
      {128, &OptionRecord::extraOption_l},   {130, &OptionRecord::extraOption_m},
  };
  for (const Case& c : cases) {
    unsigned char bytes[kOptionRecordSize] = {};
    bytes[c.offset] = 0x81;  // big-endian and signed: -32,478
    bytes[c.offset + 1] = 0x22;
    OptionRecord rec;
    OptionsFromBytes(bytes, &rec);
    EXPECT_EQ(rec.*c.field, static_cast<short>(0x8122)) << "offset " << c.offset;
    OptionRecord zero;
    OptionsFromBytes(std::vector<unsigned char>(kOptionRecordSize, 0).data(), &zero);
    // Putting the one field into a record read from zeros must make both records identical, which
    // shows that no other field picked up the two bytes.
    zero.*c.field = rec.*c.field;
    EXPECT_EQ(std::memcmp(&zero, &rec, sizeof rec), 0) << "only offset " << c.offset << " was read";
    unsigned char back[kOptionRecordSize];
    OptionsToBytes(rec, back);
    EXPECT_EQ(std::memcmp(back, bytes, sizeof back), 0) << "offset " << c.offset;
  }
  // The two wider fields.
  std::vector<unsigned char> bytes = Pattern(kOptionRecordSize, 1);
  OptionRecord rec;
  OptionsFromBytes(bytes.data(), &rec);
  // With seed 1 the byte at offset i is i + 1, so offsets 4 to 7 hold 05 06 07 08, read with the
  // high byte first.
  EXPECT_EQ(rec.historicalNUseless, 0x05060708);
  EXPECT_EQ(std::memcmp(rec.defFileName, bytes.data() + 14, 32), 0);
  unsigned char back[kOptionRecordSize];
  OptionsToBytes(rec, back);
  EXPECT_EQ(std::memcmp(back, bytes.data(), sizeof back), 0);
}

// The stored record has 120 of 132 bytes. Its own bytes must survive, and the last 12 must come
// from the same offsets of the defaults. The two patterns differ there, so the source of each byte
// can be told.
TEST_F(OptionsTest, ShortRecordTakesTheDefaultsForTheMissingFieldsAndIsWrittenBack) {
  const auto stored = Pattern(120, 0x10);
  const auto defaults = Pattern(kOptionRecordSize, 0x90);
  const SInt16 file = Files(stored, defaults);
  EXPECT_EQ(GetOptions(file, 0), 1);
  // Closing writes changed resources to disk. The file is then taken off `opened`, since its
  // reference number is no longer valid, and the reopened one takes its place.
  CloseResFile(file);
  opened.pop_back();
  // Read back from the file itself.
  const SInt16 again = OpenResFilePath((appDir + "/settings.rsrc").c_str(), fsRdPerm);
  ASSERT_GT(again, 0);
  opened.push_back(again);
  Handle rec = Get1Resource('OPTN', 0);
  ASSERT_NE(rec, nullptr);
  const auto bytes = Bytes(rec);
  ASSERT_EQ(bytes.size(), 132u);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), bytes.begin()));
  EXPECT_TRUE(std::equal(defaults.begin() + 120, defaults.end(), bytes.begin() + 120));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OptionsTest, OddValuesAreReadAsTheirDefaults) {
  struct Case {
    size_t offset;
    short stored;
    short OptionRecord::*field;
    short read;
  };
  // A stored path choice of 7 reads as PATH_SP, while 3 reads as PATH_QOR. A time step of 0 reads
  // as 1, and 5 passes through unchanged.
  const Case cases[] = {
      {76, 7, &OptionRecord::defPathNames, PATH_SP}, {76, 3, &OptionRecord::defPathNames, PATH_QOR},
      {90, 0, &OptionRecord::tempTimeStep, 1},       {90, 5, &OptionRecord::tempTimeStep, 5},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> stored(kOptionRecordSize, 0);
    stored[91] = 2;  // tempTimeStep 2 unless the case sets it
    // Written after the time step's preset, so a case at offset 90 replaces both of its bytes: 5
    // gives 0 at 90 and 5 at 91.
    stored[c.offset] = static_cast<unsigned char>(c.stored >> 8);
    stored[c.offset + 1] = static_cast<unsigned char>(c.stored);
    const SInt16 file = Files(stored, {});
    EXPECT_EQ(GetOptions(file, 0), 1);
    EXPECT_EQ(options.*c.field, c.read) << c.offset << " stored " << c.stored;
    CloseResFile(file);
    opened.clear();
  }
}

TEST_F(OptionsTest, MissingRecordIsMadeFromTheDefaults) {
  const auto defaults = Pattern(kOptionRecordSize, 0x20);
  const SInt16 file = Files({}, defaults);
  EXPECT_EQ(GetOptions(file, 0), 1);
  // Get1Resource looks in the current file alone, so finding the record here proves it was made in
  // the settings file and not merely found in the defaults below.
  UseResFile(file);
  Handle rec = Get1Resource('OPTN', 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(Bytes(rec), defaults);
  SInt16 id = 0;
  ResType type = 0;
  Str255 name;
  GetResInfo(rec, &id, &type, name);
  // The new record is named "Options", not after the defaults resource it was copied from.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Options");
  OptionRecord expected;
  OptionsFromBytes(defaults.data(), &expected);
  EXPECT_EQ(options.autoSave, expected.autoSave);
  EXPECT_EQ(options.standardEditorKeys, expected.standardEditorKeys);
}

// Defaults of 100 bytes are refused both when the record is missing and when a short one of 120
// bytes needs completing.
TEST_F(OptionsTest, MissingOrSmallDefaultsAreFatal) {
  struct Case {
    std::vector<unsigned char> stored;
    std::vector<unsigned char> defaults;
    const char* text;
  };
  const Case cases[] = {
      {{}, {}, "Unable to locate default options."},
      {{}, Pattern(100, 1), "Built-in default options too small."},
      {Pattern(120, 1), Pattern(100, 1), "Built-in default options too small."},
  };
  for (const Case& c : cases) {
    messages.clear();
    const SInt16 file = Files(c.stored, c.defaults);
    // The fixture records the fatal message instead of ending the program, so the call comes back
    // and the message can be checked. Its result is not looked at.
    GetOptions(file, 0);
    ASSERT_EQ(messages.count(), 1u) << c.text;
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(messages.last().defaultCode, MSG_EXIT);
    // Files are closed newest first. The defaults file is then deleted, so that a case can't find
    // the one left by the case before.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) CloseResFile(*it);
    opened.clear();
    std::filesystem::remove(appDir + "/defaults.rsrc");
  }
}

TEST_F(OptionsTest, ShortRecordWithoutDefaultsGetsItsNewFieldsCleared) {
  // The old bytes are 0xEE, so anything left over in offsets 100 to 131 would show as non-zero.
  const SInt16 file = Files(std::vector<unsigned char>(100, 0xEE), {});
  // Resizing in place could leave old bytes where the new fields go.
  EXPECT_EQ(GetOptions(file, 0), 1);
  UseResFile(file);
  const auto bytes = Bytes(Get1Resource('OPTN', 0));
  ASSERT_EQ(bytes.size(), 132u);
  for (size_t i = 100; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(options.extraOption_m, 0);
}

TEST_F(OptionsTest, SavingWritesTheHomeFileAndReportsAMissingRecord) {
  LoadApplication();
  const SInt16 file = Files(Pattern(kOptionRecordSize, 0), {});
  // SaveOptions writes to the home resource file, so the test file is made that file before
  // loading and saving.
  HomeResource = file;
  GetOptions(file, 0);
  // The pattern stores 0x3031 for extraClick and 0x4849 for typeSuspendTime, so reading back 1 and
  // 9 can only come from the save.
  options.extraClick = 1;
  options.typeSuspendTime = 9;
  EXPECT_EQ(SaveOptions(0), 1);
  UseResFile(file);
  OptionRecord back;
  OptionsFromBytes(Bytes(Get1Resource('OPTN', 0)).data(), &back);
  EXPECT_EQ(back.extraClick, 1);
  EXPECT_EQ(back.typeSuspendTime, 9);
  EXPECT_EQ(messages.count(), 0u);

  // The file has no record 77: saving must answer 0 and report a file error, not create the
  // record.
  EXPECT_EQ(SaveOptions(77), 0);
  ASSERT_FALSE(messages.all().empty());
  EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_onats, "?"));
  EXPECT_EQ(messages.last().header, GlobalString(sc_FILE_ERROR));
}

TEST_F(OptionsTest, AnimationFlagIsKeptButNeverAnimates) {
  LoadApplication();
  SettingsResource = Files({}, {});
  opened.pop_back();  // closed as the settings file
  // The settings file starts without an 'anim' resource, so setting the flag has to create it. The
  // value is a 16-bit 1 with the high byte first, yet AnimateStartup still answers 0.
  SetAnimateStartup(1);
  UseResFile(SettingsResource);
  Handle anim = Get1Resource('anim', 0);
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(Bytes(anim), (std::vector<unsigned char>{0, 1}));
  EXPECT_EQ(AnimateStartup(), 0);
}

}  // namespace
