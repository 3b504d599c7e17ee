// The stored byte form of lists: exact layout, round trips, and refusal of
// damaged archives read from files.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ListTestSupport.h"

namespace {

using ListArchive = ListTest;

// Copies the bytes out, so the result stays valid after the handle is disposed of.
std::vector<unsigned char> Bytes(Handle h) {
  auto* p = reinterpret_cast<unsigned char*>(*h);
  return {p, p + GetHandleSize(h)};
}

// The top byte is widened to UInt32 before the shift: a byte of 0x80 or more moved up 24 places
// would not fit a signed int. The lower three stay within its range.
SInt32 Be32(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<SInt32>((static_cast<UInt32>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
}
// The cast to SInt16 brings the sign back: bytes FF FF read as -1, not 65535. BeU16 below leaves
// it out for the word of flags and lock, where bit 15 is part of the flags.
SInt32 Be16(const std::vector<unsigned char>& b, size_t at) { return static_cast<SInt16>((b[at] << 8) | b[at + 1]); }
UInt16 BeU16(const std::vector<unsigned char>& b, size_t at) { return static_cast<UInt16>((b[at] << 8) | b[at + 1]); }
// Going through UInt32 writes negative values in two's complement, so -4 becomes FF FF FF FC.
void SetBe32(std::vector<unsigned char>& b, size_t at, SInt32 v) {
  auto u = static_cast<UInt32>(v);
  b[at] = static_cast<unsigned char>(u >> 24);
  b[at + 1] = static_cast<unsigned char>(u >> 16);
  b[at + 2] = static_cast<unsigned char>(u >> 8);
  b[at + 3] = static_cast<unsigned char>(u);
}
// Keeps the low 16 bits of v: -1 is stored as FF FF and 32767 as 7F FF.
void SetBe16(std::vector<unsigned char>& b, size_t at, SInt32 v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}

// Passes the exact byte count, so an archive cut short can be told from a whole one.
ZYMList RestoreBytes(const std::vector<unsigned char>& b) {
  return RestoreListWithLength(b.data(), static_cast<SInt32>(b.size()));
}

// The list is frozen while it is archived, so a lock count of 1 gets into the bytes. The restored
// list must still come back with lock 0, since nobody holds the new list frozen.
TEST_F(ListArchive, StructureListLayout) {
  ZYMList list = InitZYMList(10, structure | LIST_FLOATING, 5);
  AddToZYMList(list, "ABCDEFGHIJ", 0);
  AddToZYMList(list, "klmnopqrst", 0);
  FreezeList(list);
  Handle archive = ArchiveList(list);
  ThawList(list);
  ASSERT_NE(archive, nullptr);
  auto b = Bytes(archive);
  ASSERT_EQ(b.size(), 84u);  // 34 bytes before the items, five 10-byte slots
  // The header length does not count its own four bytes: 4 + 26 = 30, which is where the items
  // size stands.
  EXPECT_EQ(Be32(b, 0), 26);
  EXPECT_EQ(Be16(b, 4), 2);
  EXPECT_EQ(BeU16(b, 6), (LIST_FLAG_FLOATING << 10) | 1);  // flags high, lock low
  EXPECT_EQ(Be32(b, 8), 0);   // handles and the procedure are stored as 0
  EXPECT_EQ(Be16(b, 12), 10);
  EXPECT_EQ(Be32(b, 14), 0);
  EXPECT_EQ(Be32(b, 18), 0);
  EXPECT_EQ(Be32(b, 22), 0);
  EXPECT_EQ(Be16(b, 26), 5);
  // Free slots are archived along with the used ones: 2 used and 3 free make 5 slots of 10 bytes,
  // the 50 stored at byte 30.
  EXPECT_EQ(Be16(b, 28), 3);
  EXPECT_EQ(Be32(b, 30), 50);
  EXPECT_EQ(std::string(b.begin() + 34, b.begin() + 54), "ABCDEFGHIJklmnopqrst");
  EXPECT_EQ(std::vector<unsigned char>(b.begin() + 54, b.end()), std::vector<unsigned char>(30, 0));

  ZYMList restored = RestoreBytes(b);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->count, 2);
  EXPECT_EQ(restored->open, 3);
  EXPECT_EQ(restored->lock, 0);
  EXPECT_EQ(restored->allocAmt, 5);
  EXPECT_EQ(restored->flags, LIST_FLAG_FLOATING);
  EXPECT_EQ(std::memcmp(GetFromList(restored, 1), "klmnopqrst", 10), 0);
  KillList(restored);
  DisposeHandle(archive);
  KillList(list);
  EXPECT_TRUE(captured.empty());
}

TEST_F(ListArchive, StringListLayoutAndRoundTrip) {
  ZYMList list = InitZYMList(0, Cstring | LIST_CASE_SENSITIVE, 3);
  // A comparison procedure is an address in this process, so it must not survive archiving; the
  // restored list is checked to have none.
  list->compare = [](const void*, const void*) -> SInt16 { return 1; };
  AddToZYMList(list, "abc", 0);
  AddToZYMList(list, "Hello", 0);
  Handle archive = ArchiveList(list);
  ASSERT_NE(archive, nullptr);
  auto b = Bytes(archive);
  SInt32 textSize = GetHandleSize(list->text);
  // After the 34 bytes come three 4-byte offsets (two used, one free), a 4-byte text size and the
  // whole text store, including its unused tail.
  ASSERT_EQ(b.size(), static_cast<size_t>(34 + 12 + 4 + textSize));
  EXPECT_EQ(BeU16(b, 6), (LIST_FLAG_TEXT_STORE | LIST_FLAG_CSTRINGS | LIST_FLAG_CASE_SENSITIVE) << 10);
  EXPECT_EQ(Be16(b, 12), 4);
  // "abc" with its NUL takes 4 bytes and "Hello" takes 6, so 10 bytes of the store are in use and
  // the second offset is 4.
  EXPECT_EQ(Be32(b, 14), 10);
  EXPECT_EQ(Be32(b, 30), 12);
  EXPECT_EQ(Be32(b, 34), 0);  // offsets are big-endian
  EXPECT_EQ(Be32(b, 38), 4);
  EXPECT_EQ(Be32(b, 46), textSize);
  EXPECT_EQ(std::memcmp(b.data() + 50, "abc\0Hello\0", 10), 0);

  // This form gets no length and has to take every size from the archive itself.
  ZYMList restored = RestoreList(*archive);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->compare, nullptr);
  EXPECT_EQ(restored->longVal, 10);
  EXPECT_EQ(restored->open, list->open);
  EXPECT_EQ(GetHandleSize(restored->text), textSize);
  EXPECT_STREQ(StringAt(restored, 0), "abc");
  EXPECT_STREQ(StringAt(restored, 1), "Hello");
  // The list is not floating, so its items must be locked again after restoring, as they are in a
  // newly made list.
  EXPECT_TRUE(HGetState(restored->items) & kHandleLockedBit);
  EXPECT_EQ(AddToZYMList(restored, "more", 0), 2);
  EXPECT_STREQ(StringAt(restored, 2), "more");
  // Archiving again gives the same bytes: nothing in it depends on addresses.
  ZYMList again = RestoreList(*archive);
  // `restored` has gained "more" by now, so the comparison uses a second list restored from the
  // same archive and left unchanged.
  Handle second = ArchiveList(again);
  EXPECT_EQ(Bytes(second), b);
  for (Handle h : {archive, second}) DisposeHandle(h);
  for (ZYMList l : {restored, again, list}) KillList(l);
  EXPECT_TRUE(captured.empty());
}

// Archives blocks of numbers, where equal leading bytes are not enough for a match: the second
// block holds just the first number of the first block.
TEST_F(ListArchive, BlockListRoundTrip) {
  ZYMList list = InitIndexList(0);
  const SInt16 values[] = {10, -20, 30};
  AddBlockToZYMList(list, values, sizeof values, 0);
  AddBlockToZYMList(list, values, 2, 0);
  Handle archive = ArchiveList(list);
  ZYMList restored = RestoreListWithLength(*archive, GetHandleSize(archive));
  ASSERT_NE(restored, nullptr);
  // The archive carries no procedure, so the comparison has to be set again before the search
  // below.
  restored->compare = IndexArrayCompare;
  SInt16 n = 0;
  SInt16* got = GetIndexArrayFromList(restored, 0, &n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(got[1], -20);
  // The search starts at item 0 but must pass over it: that block also begins with 10 but is 6
  // bytes long, not 2.
  EXPECT_EQ(IsBlockInListAfter(restored, values, 2, 0), 1);
  DisposeHandle(archive);
  KillList(restored);
  KillList(list);
}

// A small valid string archive to damage field by field.
std::vector<unsigned char> GoodStringArchive() {
  ZYMList list = InitZYMList(0, Cstring, 2);
  AddToZYMList(list, "ab", 0);
  AddToZYMList(list, "cdef", 0);
  // "ab" takes 4 bytes and "cdef" 6 with its NUL and padding. The archive is then 34 + 8 + 4 + 10
  // = 56 bytes: offsets 0 and 4 at bytes 34 and 38, the text size at 42 and the text from 46.
  MinimizeList(list);  // text store exactly the 10 used bytes, no free slots
  Handle archive = ArchiveList(list);
  auto b = Bytes(archive);
  DisposeHandle(archive);
  KillList(list);
  return b;
}

TEST_F(ListArchive, DamagedArchivesAreRefused) {
  const auto good = GoodStringArchive();
  ASSERT_EQ(good.size(), 34u + 8 + 4 + 10);
  {
    ZYMList ok = RestoreBytes(good);
    ASSERT_NE(ok, nullptr);
    KillList(ok);
  }
  using Damage = void (*)(std::vector<unsigned char>&);
  // Several values lie just past the limit. A count of 3 needs 12 bytes of offsets where 8 are
  // stored; offset 10 is the end of the 10-byte store; 11 is one more than the store holds. For
  // the missing NUL, bytes 54 and 55 are both overwritten, since either the terminator or the
  // padding after it could end "cdef".
  const struct {
    const char* what;
    Damage damage;
  } cases[] = {
      {"header length", [](auto& b) { SetBe32(b, 0, 28); }},
      {"negative count", [](auto& b) { SetBe16(b, 4, -1); }},
      {"count beyond items", [](auto& b) { SetBe16(b, 4, 3); }},
      {"negative open", [](auto& b) { SetBe16(b, 28, -2); }},
      {"text list with size 8", [](auto& b) { SetBe16(b, 12, 8); }},
      {"strings without text store", [](auto& b) { SetBe16(b, 6, LIST_FLAG_CSTRINGS << 10); }},
      {"items size", [](auto& b) { SetBe32(b, 30, 12); }},
      {"huge items size", [](auto& b) { SetBe32(b, 30, 0x7FFFFFF0); }},
      {"offset beyond text", [](auto& b) { SetBe32(b, 38, 10); }},
      {"negative offset", [](auto& b) { SetBe32(b, 34, -4); }},
      {"used text beyond store", [](auto& b) { SetBe32(b, 14, 11); }},
      {"negative text size", [](auto& b) { SetBe32(b, 42, -1); }},
      {"text size beyond bytes", [](auto& b) { SetBe32(b, 42, 11); }},
      {"string without its NUL", [](auto& b) { b[34 + 8 + 4 + 8] = b[34 + 8 + 4 + 9] = 'X'; }},
      {"truncated header", [](auto& b) { b.resize(20); }},
      {"truncated items", [](auto& b) { b.resize(38); }},
      {"truncated text", [](auto& b) { b.resize(b.size() - 1); }},
  };
  // Each case starts from a fresh copy of the valid archive, so a refusal comes from that one
  // piece of damage.
  for (const auto& c : cases) {
    auto b = good;
    c.damage(b);
    EXPECT_EQ(RestoreBytes(b), nullptr) << c.what;
    EXPECT_EQ(TakeReport(), Usage(1, "RestoreList")) << c.what;
  }

  // Without a length the archive's own sizes must still agree.
  auto inconsistent = good;
  // The second string's offset becomes 40 in a store of 10 bytes, which can be seen without
  // knowing the length of the buffer.
  SetBe32(inconsistent, 38, 40);
  EXPECT_EQ(RestoreList(reinterpret_cast<Ptr>(inconsistent.data())), nullptr);
  EXPECT_EQ(TakeReport(), Usage(1, "RestoreList"));
  EXPECT_EQ(RestoreList(nullptr), nullptr);
  EXPECT_EQ(TakeReport(), Usage(1, "RestoreList"));
}

// The largest block the library asked for while a test ran.
SInt32 g_largestRequest = 0;
// Stands in for the list library's allocator. It notes the size and still allocates, so the lists
// work as usual while the peak request is measured.
Handle RecordingAlloc(SInt32 size) {
  if (size > g_largestRequest) g_largestRequest = size;
  return NewHandle(size);
}
Handle RecordingResize(Handle hand, SInt32 size) {
  if (size > g_largestRequest) g_largestRequest = size;
  SetHandleSize(hand, size);
  return hand;
}

// A structure archive of no items with the given record size and growth
// step, and 8 stray bytes after it: 42 bytes in all.
std::vector<unsigned char> EmptyStructureArchive(SInt32 size, SInt32 allocAmt) {
  // The bytes left at 0 give no items, no free slots, no flags and an items size of 0, so the
  // first add to the restored list has to grow it by the stored step.
  std::vector<unsigned char> b(42, 0);
  SetBe32(b, 0, 26);
  SetBe16(b, 12, size);
  SetBe16(b, 26, allocAmt);
  return b;
}

TEST_F(ListArchive, GrowthOfARestoredListIsBoundedByWhatAListCanHold) {
  SetListHandleProcs(RecordingAlloc, nullptr, RecordingResize);
  g_largestRequest = 0;
  // A step and a record size that the first add would multiply into
  // hundreds of megabytes.
  const struct {
    // The first case would ask for 32767 * 11535 = 377,967,345 bytes on one add, the last for
    // 32,000,000. The middle two have small records, but steps larger than a list may use.
    const char* what;
    SInt32 size, allocAmt;
  } damaged[] = {
      {"record larger than any item", 32767, 11535},
      {"step beyond any list", 8, 32767},
      {"negative step beyond any list", 8, -32768},
      {"step of many megabytes", 32000, 1000},
  };
  for (const auto& c : damaged) {
    ZYMList list = RestoreBytes(EmptyStructureArchive(c.size, c.allocAmt));
    EXPECT_EQ(list, nullptr) << c.what;
    if (list) KillList(list);  // never added to: that is the large allocation
    EXPECT_EQ(TakeReport(), Usage(1, "RestoreList")) << c.what;
  }
  // Nothing near a megabyte may have been requested, so the refusal has to come before any
  // allocation based on the damaged sizes.
  EXPECT_LT(g_largestRequest, 1 << 20);

  // Steps that real lists have: kept, and the restored list grows by them.
  const struct {
    SInt32 size, allocAmt;
  } sound[] = {{10, 64}, {10, 1}, {10, 0}, {10, -5}, {300, 1024}, {0, 20}};
  for (const auto& c : sound) {
    ZYMList list = RestoreBytes(EmptyStructureArchive(c.size, c.allocAmt));
    ASSERT_NE(list, nullptr) << c.size << " " << c.allocAmt;
    EXPECT_EQ(list->allocAmt, c.allocAmt);
    EXPECT_EQ(AddToZYMList(list, nullptr, 0), 0);
    // A positive step n adds n slots and the new item takes one, leaving n - 1. With a step of 0
    // or below, an empty list gets a single slot, which the item fills.
    EXPECT_EQ(list->open, c.allocAmt > 0 ? c.allocAmt - 1 : 0);
    KillList(list);
  }
  // A step above the ceiling is kept when the archive already holds that
  // many slots: the list had grown by it before.
  ZYMList big = InitZYMList(2, structure, 2000);
  ASSERT_NE(big, nullptr);
  Handle archive = ArchiveList(big);
  ZYMList restored = RestoreListWithLength(*archive, GetHandleSize(archive));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->allocAmt, 2000);
  for (ZYMList l : {big, restored}) KillList(l);
  DisposeHandle(archive);
  EXPECT_TRUE(captured.empty());
}

// "xyz" is stored as a 2-byte length word, 3 data bytes and 1 of padding, 6 in all. A length of 4
// would still fit, so 5 is the first that runs past the store.
TEST_F(ListArchive, DamagedBlockLengthIsRefused) {
  ZYMList list = InitZYMList(0, blocks, 1);
  AddBlockToZYMList(list, "xyz", 3, 0);
  MinimizeList(list);
  Handle archive = ArchiveList(list);
  auto b = Bytes(archive);
  DisposeHandle(archive);
  KillList(list);
  const size_t word = 34 + 4 + 4;  // the block's length word in the text store
  for (SInt32 length : {5, 100, -1}) {
    auto damaged = b;
    SetBe16(damaged, word, length);
    EXPECT_EQ(RestoreBytes(damaged), nullptr) << length;
    EXPECT_EQ(TakeReport(), Usage(1, "RestoreList"));
  }
}

TEST_F(ListArchive, RandomDamageNeverReadsOutside) {
  // Whatever the bytes, restoring either refuses or yields a list whose
  // items can all be read; the sanitizers catch any stray read.
  const auto good = GoodStringArchive();
  // The fixed seed gives the same 3000 damaged archives on every run, so a failure can be
  // repeated.
  std::mt19937 rng(2024);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    auto b = good;
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < flips; ++f) b[rng() % b.size()] = static_cast<unsigned char>(rng());
    // About one round in four also cuts the archive to a shorter length, possibly to nothing.
    if (rng() % 4 == 0) b.resize(rng() % b.size());
    ZYMList list = RestoreBytes(b);
    if (!list) {
      ++refused;
      continue;
    }
    for (SInt16 i = 0; i < list->count; ++i) {
      const char* s = StringAt(list, i);
      ASSERT_NE(s, nullptr);
      (void)std::strlen(s);
    }
    KillList(list);
  }
  // Shows that the damage did reach the refusing path and the loop did not just read intact lists.
  EXPECT_GT(refused, 0);
  // The refusals leave their reports behind; they are dropped here because this test does not
  // compare them.
  captured.clear();
}

}  // namespace
