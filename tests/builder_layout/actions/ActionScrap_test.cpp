// The '!act' flavor: a record read back by an independent parser, pasted
// as an inline call with its parameters in order, and damaged or random
// records refused with the script unchanged.
#include "builder_layout/actions/ActionScrap.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/clipboard/Scrap.h"
#include "platform/memory/Memory.h"
#include "script/edit/EditInterface.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/edit/editing/EditFixture.h"

namespace {

using edit_test::Strings;

// Reads the layout from its description alone: 64 name bytes with a NUL,
// a big-endian count, the texts each ended by a NUL, one final NUL.
bool IndependentRead(const std::vector<UInt8>& b, std::string* name, Strings* params) {
  // The smallest whole record is 64 name bytes, 2 count bytes and the final NUL, 67 in all, with a
  // count of 0. Checking this first keeps the reads of b[64], b[65] and b[66] inside the vector.
  if (b.size() < 67) return false;
  size_t n = 0;
  while (n < 64 && b[n]) n++;
  // A name that fills its 64 bytes without a NUL is refused, so the longest name has 63
  // characters.
  if (n == 64) return false;
  *name = std::string(b.begin(), b.begin() + static_cast<long>(n));
  // The bytes are unsigned, so a set high bit gives a large count, not a negative one; the loop
  // below then runs out of bytes and refuses the record.
  const int count = (b[64] << 8) | b[65];
  size_t at = 66;
  for (int i = 0; i < count; i++) {
    size_t end = at;
    while (end < b.size() && b[end]) end++;
    // A text has to end inside the record; running off the end means that its NUL is missing.
    if (end >= b.size()) return false;
    params->emplace_back(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(end));
    at = end + 1;
  }
  // The byte after the last text must be the closing NUL. Bytes beyond it are not looked at.
  return at < b.size() && b[at] == 0;
}

class ActionScrapTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ZeroScrap();
  }
  // The inline call at `pos` of the attribute.
  static EntryRef* CallIn(const std::string& path, SInt16 pos) {
    // The flag is global, so it is set just for this lookup and put back before returning.
    const SInt16 saved = callByValueInline;
    callByValueInline = 1;
    EntryRef* call = GetAReferenceWithInfoAndVersions(Ref(path), pos, nullptr, nullptr);
    callByValueInline = saved;
    return call;
  }
  static Strings ExpressionsOf(EntryRef* ref) {
    Strings out;
    ZYMList list = InitZYMList(0, Cstring, 4);
    GetAllExpressions(ref, list);
    for (SInt16 i = 0; i < list->count; i++) out.emplace_back(static_cast<char*>(GetFromList(list, i)));
    KillList(list);
    return out;
  }
};

TEST_F(ActionScrapTest, ACopiedCallReadsBackAndPastesInOrder) {
  OpenLines({"Ev::", "\tActions: Beep[ 440 \"loud\" ]", "\tOther: 1"});
  EntryRef* call = CallIn("Ev>>Actions", 0);
  ASSERT_NE(call, nullptr);
  CopyAction(call);
  Handle h = NewHandle(0);
  const int32_t size = GetScrap(h, kActionScrapType, nullptr);
  ASSERT_GT(size, 0);
  // The bytes are copied out before the handle is disposed of, because the parser runs on them
  // afterwards.
  std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + size);
  DisposeHandle(h);
  std::string name;
  Strings params;
  ASSERT_TRUE(IndependentRead(bytes, &name, &params));
  EXPECT_EQ(name, "Beep");
  EXPECT_EQ(params, (Strings{"440", "\"loud\""}));

  ASSERT_TRUE(PasteActionInto(Ref("Ev>>Other")));
  EXPECT_EQ(Expressions("Ev>>Other").size(), 2u);
  // The attribute held the single value 1 at position 0, so the pasted call is looked for at
  // position 1.
  EntryRef* pasted = CallIn("Ev>>Other", 1);
  ASSERT_NE(pasted, nullptr);
  char got[256];
  EXPECT_STREQ(GetEntryName(got, pasted), "Beep");
  EXPECT_EQ(ExpressionsOf(pasted), (Strings{"440", "\"loud\""}));
}

TEST_F(ActionScrapTest, DamagedRecordsAreRefusedAndPasteNothing) {
  OpenLines({"Ev::", "\tOther: 1"});
  const std::vector<UInt8> good = MakeActionScrap({"Wait", {"100", "x"}});
  ActionScrapData read;
  ASSERT_TRUE(ReadActionScrap(good.data(), good.size(), &read));
  EXPECT_EQ(read.name, "Wait");

  std::vector<std::vector<UInt8>> bad;
  // Takes each proper prefix. By the described layout the record is 66 + 4 + 2 + 1 = 73 bytes, so
  // the lengths run from 0 to 72 and the longest prefix lacks just the closing NUL.
  for (size_t n = 0; n < good.size(); n++) bad.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
  std::vector<UInt8> noNul = good;
  std::fill(noNul.begin(), noNul.begin() + 64, 'a');
  bad.push_back(noNul);
  std::vector<UInt8> negative = good;
  // Turns the count 2 into 0x8002, which is negative when read as a signed 16-bit number.
  negative[64] = 0x80;
  bad.push_back(negative);
  std::vector<UInt8> tooMany = good;
  // Claims nine texts where two exist: the closing NUL then reads as an empty third text, and the
  // fourth has no bytes left.
  tooMany[65] = 9;
  bad.push_back(tooMany);
  // The fixed seed gives the same records on each run, so a failure can be repeated.
  std::mt19937 random(76);
  for (int i = 0; i < 300; i++) {
    std::vector<UInt8> r(static_cast<size_t>(random() % 90));
    // Zeros are made frequent so that names and texts often end, which takes many records past the
    // first checks.
    for (UInt8& b : r) b = static_cast<UInt8>(random() % 4 == 0 ? 0 : random());
    std::string name;
    Strings params;
    // A random record that happens to be well formed is left out, with the independent parser as
    // the judge.
    if (!IndependentRead(r, &name, &params)) bad.push_back(r);
  }
  const Strings before = Expressions("Ev>>Other");
  for (const auto& b : bad) {
    ActionScrapData out;
    // A refused read must leave the caller's structure alone, so a marker is put in the name and
    // looked for afterwards.
    out.name = "untouched";
    EXPECT_FALSE(ReadActionScrap(b.data(), b.size(), &out)) << b.size();
    EXPECT_EQ(out.name, "untouched");
    ZeroScrap();
    PutScrap(static_cast<int32_t>(b.size()), kActionScrapType, b.data());
    EXPECT_FALSE(PasteActionInto(Ref("Ev>>Other")));
  }
  EXPECT_EQ(Expressions("Ev>>Other"), before) << "the script is unchanged";
}

}  // namespace
