// Creation, growth, the text store, adding, reading, removing and freezing.
#include <cstring>
#include <string>
#include <vector>

#include "ListTestSupport.h"

namespace {

// Ten chars have no padding and no alignment beyond 1, so consecutive records lie exactly 10 bytes
// apart and a wrong stride shows up.
struct Rec10 {
  char bytes[10];
};

// Fills the whole record with one character, so looking at its first byte is enough to tell which
// record ended up in a slot.
Rec10 MakeRec(char fill) {
  Rec10 r;
  std::memset(r.bytes, fill, sizeof r.bytes);
  return r;
}

using ListCore = ListTest;

// Pins how the step chooses the growth. Step 0 starts with 1 slot and doubles: 1, 2, 4, 8, 16, 32.
// Step 5 adds 5 each time: 5, 10, 15, 20. Step -5 starts with 5 and then doubles: 5, 10, 20. Step
// 1 grows on every add after the first, 19 times in 20 adds.
TEST_F(ListCore, GrowthSteps) {
  const struct {
    SInt16 allocAtATime;
    SInt16 initialOpen;
    std::vector<SInt32> growths;  // slots added at each growth during 20 adds
  } cases[] = {
      {0, 1, {1, 2, 4, 8, 16}},
      {5, 5, {5, 5, 5}},
      {-5, 5, {5, 10}},
      {1, 1, std::vector<SInt32>(19, 1)},
  };
  for (const auto& c : cases) {
    ZYMList list = InitZYMList(4, structure, c.allocAtATime);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->open, c.initialOpen);
    EXPECT_EQ(list->allocAmt, c.allocAtATime);
    std::vector<SInt32> growths;
    for (SInt32 i = 0; i < 20; ++i) {
      // Counts the slots around each add: a difference means that this add had to grow the list,
      // and by how much.
      SInt32 before = Slots(list);
      ASSERT_EQ(AddToZYMList(list, &i, 0), i);
      if (Slots(list) != before) growths.push_back(Slots(list) - before);
      EXPECT_EQ(GetHandleSize(list->items), Slots(list) * 4);
    }
    EXPECT_EQ(growths, c.growths) << "allocAtATime " << c.allocAtATime;
    // Reads everything back at the end, since each growth may have moved the items to a new block.
    for (SInt32 i = 0; i < 20; ++i) EXPECT_EQ(*static_cast<SInt32*>(GetFromList(list, static_cast<SInt16>(i))), i);
    KillList(list);
  }
  EXPECT_TRUE(captured.empty());
}

// With step 0 a list grows by as many slots as it has, which would be none here. Growth from zero
// slots must therefore add at least one.
TEST_F(ListCore, EmptyMinimisedListStillGrows) {
  for (SInt16 kind : {structure, Cstring}) {
    ZYMList list = InitZYMList(8, kind, 0);
    MinimizeList(list);
    EXPECT_EQ(list->open, 0);
    EXPECT_EQ(GetHandleSize(list->items), 0);
    // A structure list takes a null item and still adds a record; a string list needs real text,
    // so the two kinds are added to differently.
    SInt16 index = kind == structure ? AddToZYMList(list, nullptr, 0) : AddToZYMList(list, "one", 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list->count, 1);
    if (kind == Cstring) {
      EXPECT_STREQ(StringAt(list, 0), "one");
    }
    KillList(list);
  }
  EXPECT_TRUE(captured.empty());
}

// Checks that the type argument turns into the right flags and item size. In text lists an item is
// a 4-byte offset whatever size is passed, and the 12 serves as the expected text per item
// instead.
TEST_F(ListCore, KindsAndFlags) {
  const struct {
    SInt16 type;
    SInt16 size;
    UInt16 flags;
  } cases[] = {
      {structure, 12, 0},
      {Cstring, 4, LIST_FLAG_TEXT_STORE | LIST_FLAG_CSTRINGS},
      {blocks, 4, LIST_FLAG_TEXT_STORE},
      {structure | LIST_ZERO_NEW | LIST_CASE_SENSITIVE, 12, LIST_FLAG_ZERO_NEW | LIST_FLAG_CASE_SENSITIVE},
      {structure | LIST_MOVE_HIGH, 12, 0},  // moving high needs floating
      {Cstring | LIST_FLOATING | LIST_MOVE_HIGH, 4,
       LIST_FLAG_TEXT_STORE | LIST_FLAG_CSTRINGS | LIST_FLAG_FLOATING | LIST_FLAG_MOVE_HIGH},
  };
  SInt16 startCount = listAllocCount;
  for (const auto& c : cases) {
    ZYMList list = InitZYMList(12, c.type, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size, c.size);
    EXPECT_EQ(list->flags, c.flags) << "type " << c.type;
    EXPECT_EQ(list->lock, 0);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->longVal, 0);
    EXPECT_EQ(list->compare, nullptr);
    if (c.flags & LIST_FLAG_TEXT_STORE) {
      EXPECT_EQ(GetHandleSize(list->text), 36);  // 12 bytes per initial slot
    } else {
      EXPECT_EQ(list->text, nullptr);
    }
    bool locked = (HGetState(list->items) & kHandleLockedBit) != 0;
    // Items of a list that is not floating are locked from the start, so pointers into them hold
    // until the list is resized; floating lists start unlocked.
    EXPECT_EQ(locked, !(c.flags & LIST_FLAG_FLOATING));
    EXPECT_EQ(listAllocCount, startCount + 1);
    KillList(list);
    EXPECT_EQ(listAllocCount, startCount);
  }
  // 3 is none of the list kinds, so no list is made and the caller gets null along with the
  // report.
  EXPECT_EQ(InitZYMList(4, 3, 1), nullptr);
  EXPECT_EQ(TakeReport(), Usage(1, "InitZYMList"));
}

// With 1 as the last argument, adding looks for an equal item first and returns its index instead
// of storing a second one. Whether "TRIAL" equals "Trial" depends on the case flag.
TEST_F(ListCore, StringDuplicatesFollowCase) {
  for (bool sensitive : {false, true}) {
    ZYMList list = InitZYMList(0, Cstring | (sensitive ? LIST_CASE_SENSITIVE : 0), 0);
    EXPECT_EQ(AddToZYMList(list, "TRIAL", 1), 0);
    SInt32 used = list->longVal;
    SInt16 second = AddToZYMList(list, "Trial", 1);
    if (sensitive) {
      EXPECT_EQ(second, 1);
      EXPECT_EQ(list->count, 2);
      EXPECT_STREQ(StringAt(list, 1), "Trial");
    } else {
      EXPECT_EQ(second, 0);
      EXPECT_EQ(list->count, 1);
      // A duplicate that was found must not leave its text behind in the store either.
      EXPECT_EQ(list->longVal, used);
    }
    EXPECT_STREQ(StringAt(list, 0), "TRIAL");
    KillList(list);
  }
}

// With -1 as the last argument a match also returns the old index, and the stored item keeps its
// own spelling: "Block" does not become "BLOCK".
TEST_F(ListCore, ReplaceModeNeverOverwrites) {
  ZYMList strings = InitZYMList(0, Cstring, 0);
  AddToZYMList(strings, "Block", 0);
  EXPECT_EQ(AddToZYMList(strings, "BLOCK", -1), 0);
  EXPECT_STREQ(StringAt(strings, 0), "Block");
  KillList(strings);

  ZYMList records = InitZYMList(sizeof(Rec10), structure, 0);
  Rec10 a = MakeRec('a');
  AddToZYMList(records, &a, 0);
  EXPECT_EQ(AddToZYMList(records, &a, -1), 0);
  EXPECT_EQ(records->count, 1);
  KillList(records);
}

// Strings take their length plus the NUL, blocks their length plus a 2-byte length word, rounded
// up to an even number. "abcd" takes 5, so 6; "xyz" as a block takes 5, so 6; an empty string
// takes 1, so 2.
TEST_F(ListCore, TextStoreEntriesAreEven) {
  const struct {
    SInt16 type;
    std::string item;  // a string, or the data bytes of a block
    SInt32 bytes;
  } cases[] = {
      {Cstring, "abc", 4}, {Cstring, "abcd", 6}, {Cstring, "", 2},
      {blocks, "xyz", 6},  {blocks, "wxyz", 6},  {blocks, "", 2},
  };
  for (const auto& c : cases) {
    ZYMList list = InitZYMList(0, c.type, 1);
    SInt16 index = c.type == Cstring
                       ? AddToZYMList(list, c.item.c_str(), 0)
                       : AddBlockToZYMList(list, c.item.data(), static_cast<SInt16>(c.item.size()), 0);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(list->longVal, c.bytes) << c.item;
    // A second item shows the rounding from outside: it has to start exactly where the padded
    // first one ends.
    SInt16 second = c.type == Cstring ? AddToZYMList(list, "q", 0) : AddBlockToZYMList(list, "q", 1, 0);
    EXPECT_EQ(list_internal::ItemOffset(list, second), c.bytes);
    if (c.type == blocks) {
      SInt16 length = -1;
      const char* data = static_cast<const char*>(GetBlockFromListWithLength(list, 0, &length));
      EXPECT_EQ(length, static_cast<SInt16>(c.item.size()));
      EXPECT_EQ(std::string(data, static_cast<size_t>(length)), c.item);
      // The length word before the data is big-endian.
      const auto* word = static_cast<const unsigned char*>(GetFromList(list, 0));
      EXPECT_EQ(word[0], 0);
      EXPECT_EQ(word[1], c.item.size());
    } else {
      EXPECT_EQ(StringAt(list, 0), c.item);
    }
    KillList(list);
  }
  EXPECT_TRUE(captured.empty());
}

// The limit applies to the rounded size. A string of 32765 takes 32766 bytes with its NUL and
// fits; one of 32766 takes 32767, rounds up to 32768 and no longer fits in a signed 16-bit number.
TEST_F(ListCore, OversizedItemsAndFullListsAreRefused) {
  ZYMList strings = InitZYMList(0, Cstring, 0);
  std::string fits(32765, 'a');
  EXPECT_EQ(AddToZYMList(strings, fits.c_str(), 0), 0);
  std::string tooLong(32766, 'b');
  EXPECT_EQ(AddToZYMList(strings, tooLong.c_str(), 0), -1);
  EXPECT_EQ(TakeReport(), Usage(1, "AddToList"));
  EXPECT_EQ(strings->count, 1);
  // The refused string must leave the store as it was, so the used size is still that of the first
  // string.
  EXPECT_EQ(strings->longVal, 32766);
  KillList(strings);

  ZYMList blockList = InitZYMList(0, blocks, 0);
  // For blocks the 2-byte length word counts too: 32764 + 2 = 32766 fits, while 32765 + 2 = 32767
  // rounds up to 32768 and is refused.
  std::vector<char> data(32765, 'c');
  EXPECT_EQ(AddBlockToZYMList(blockList, data.data(), 32764, 0), 0);
  EXPECT_EQ(AddBlockToZYMList(blockList, data.data(), 32765, 0), -1);
  EXPECT_EQ(TakeReport(), Usage(1, "AddToList"));
  EXPECT_EQ(AddBlockToZYMList(blockList, data.data(), -4, 0), -1);
  EXPECT_EQ(TakeReport(), Usage(1, "AddToList"));
  // A block added through AddToZYMList brings its own big-endian length word; FF F0 reads as -16.
  unsigned char negative[4] = {0xFF, 0xF0, 0, 0};  // a length word below 0
  EXPECT_EQ(AddToZYMList(blockList, negative, 0), -1);
  EXPECT_EQ(TakeReport(), Usage(1, "AddToList"));
  EXPECT_EQ(blockList->count, 1);
  KillList(blockList);

  ZYMList bytes = InitZYMList(1, structure, 0);
  for (SInt32 i = 0; i < kListMaxCount; ++i) ASSERT_EQ(AddToZYMList(bytes, &i, 0), i);
  // Growth by doubling has to stop at the maximum count, so a full list has no free slots left
  // over.
  EXPECT_EQ(bytes->open, 0);
  EXPECT_EQ(AddToZYMList(bytes, "z", 0), -1);
  EXPECT_EQ(NewItem(bytes), nullptr);
  // One report from the refused add and one from the refused NewItem.
  EXPECT_EQ(captured.size(), 2u);
  EXPECT_EQ(bytes->count, kListMaxCount);
  captured.clear();
  KillList(bytes);

  ZYMList text = InitZYMList(0, Cstring, 1);
  EXPECT_EQ(AddToZYMList(text, nullptr, 0), -1);  // a text list needs an item
  EXPECT_EQ(TakeReport(), Usage(1, "AddToList"));
  KillList(text);
}

TEST_F(ListCore, AddingAnItemOfTheListItself) {
  // Blocks move on every resize here, so a source inside the list must be
  // found again after the list grows.
  ZYMList strings = InitZYMList(0, Cstring, 1);
  AddToZYMList(strings, "first entry", 0);
  // The source in each round is the item added last, so the pointer passed in leads into the very
  // block that may have to grow.
  for (int i = 0; i < 6; ++i) AddToZYMList(strings, GetFromList(strings, static_cast<SInt16>(i)), 0);
  for (SInt16 i = 0; i < strings->count; ++i) EXPECT_STREQ(StringAt(strings, i), "first entry");
  KillList(strings);

  ZYMList records = InitZYMList(sizeof(Rec10), structure, 1);
  Rec10 r = MakeRec('r');
  AddToZYMList(records, &r, 0);
  // The same for records, where the source lies in the items themselves and not in the text store.
  // With a step of 1, every add here grows the list.
  for (int i = 0; i < 6; ++i) AddToZYMList(records, GetFromList(records, static_cast<SInt16>(i)), 0);
  for (SInt16 i = 0; i < records->count; ++i) {
    EXPECT_EQ(std::memcmp(GetFromList(records, i), r.bytes, sizeof r.bytes), 0);
  }
  KillList(records);
}

// InsertItem returns the address of the new record for the caller to fill. The pointers are
// compared before the next insertion, which may grow the list and move its items.
TEST_F(ListCore, InsertItem) {
  for (bool zeroNew : {false, true}) {
    ZYMList list = InitZYMList(sizeof(Rec10), structure | (zeroNew ? LIST_ZERO_NEW : 0), 0);
    Rec10 a = MakeRec('a');
    Rec10 b = MakeRec('b');
    AddToZYMList(list, &a, 0);
    AddToZYMList(list, &b, 0);

    auto* end = static_cast<char*>(InsertItem(list, list->count));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end, GetFromList(list, 2));
    EXPECT_EQ(end[0], 0);  // appended: always cleared

    // Inserting at the front moves the later records up by one. Without LIST_ZERO_NEW the gap is
    // not cleared, so a caller must write the whole record before reading it.
    auto* front = static_cast<char*>(InsertItem(list, 0));
    EXPECT_EQ(front, GetFromList(list, 0));
    EXPECT_EQ(front[0], zeroNew ? 0 : 'a');  // still the bytes of the item that moved up
    EXPECT_EQ(static_cast<char*>(GetFromList(list, 1))[0], 'a');
    EXPECT_EQ(static_cast<char*>(GetFromList(list, 2))[0], 'b');
    EXPECT_EQ(static_cast<char*>(GetFromList(list, 3))[0], 0);

    // A negative position means the end: with four items present the new one gets index 4.
    auto* negative = static_cast<char*>(InsertItem(list, -3));
    EXPECT_EQ(negative, GetFromList(list, 4));
    EXPECT_EQ(list->count, 5);
    KillList(list);
  }
  ZYMList strings = InitZYMList(0, Cstring, 0);
  // String lists hold offsets into a text store, so there is no record to hand out. Both calls
  // return null, and without a report.
  EXPECT_EQ(InsertItem(strings, 0), nullptr);
  EXPECT_EQ(NewItem(strings), nullptr);
  KillList(strings);
  EXPECT_TRUE(captured.empty());
}

// Index -1 is what the searches return for no match, so reading it quietly gives null and a search
// result can be passed straight on. Other indexes out of range are reported as misuse.
TEST_F(ListCore, ReadingOutOfRange) {
  ZYMList list = InitZYMList(4, structure, 0);
  SInt32 v = 7;
  AddToZYMList(list, &v, 0);
  EXPECT_EQ(GetFromList(list, -1), nullptr);
  EXPECT_TRUE(captured.empty());
  EXPECT_EQ(GetFromList(list, list->count), nullptr);
  EXPECT_EQ(TakeReport(), Usage(1, "GetFromList"));
  EXPECT_EQ(GetFromList(list, -2), nullptr);
  EXPECT_EQ(TakeReport(), Usage(1, "GetFromList"));
  KillList(list);

  ZYMList blockList = InitZYMList(0, blocks, 0);
  AddBlockToZYMList(blockList, "ab", 2, 0);
  // The 99 shows that the length is really set to 0 when there is no block, so a caller who looks
  // only at the length reads nothing.
  SInt16 length = 99;
  EXPECT_EQ(GetBlockFromListWithLength(blockList, -1, &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(captured.empty());
  length = 99;
  EXPECT_EQ(GetBlockFromListWithLength(blockList, 1, &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(TakeReport(), Usage(1, "GetFromListWithLength"));
  // The length pointer may be null when the caller needs just the data.
  EXPECT_NE(GetBlockFromListWithLength(blockList, 0, nullptr), nullptr);
  KillList(blockList);
}

// Removing closes the gap among the offsets and keeps both blocks at their size, so the freed
// slots can be filled by later adds without growing.
TEST_F(ListCore, RemovingAndEmptying) {
  ZYMList list = InitZYMList(0, Cstring, 0);
  const char* words[] = {"zero", "one", "two", "three", "four"};
  for (const char* w : words) AddToZYMList(list, w, 0);
  SInt32 used = list->longVal;
  SInt32 slots = Slots(list);

  RemoveListItems(list, 1, 2);
  EXPECT_EQ(list->count, 3);
  EXPECT_EQ(Slots(list), slots);
  EXPECT_EQ(list->longVal, used);  // the text store is only appended to
  EXPECT_STREQ(StringAt(list, 0), "zero");
  EXPECT_STREQ(StringAt(list, 1), "three");
  EXPECT_STREQ(StringAt(list, 2), "four");

  // A start of -1, the result of a failed search, and a count of 0 both do nothing and are not
  // reported.
  RemoveListItems(list, -1, 1);
  RemoveListItems(list, 0, 0);
  EXPECT_TRUE(captured.empty());
  EXPECT_EQ(list->count, 3);

  // The count is 3 here. Start 2 with count 2 would reach item 4, start 3 is already past the last
  // item, and the two negative values are not the accepted -1 start.
  const struct {
    SInt16 start, count;
  } bad[] = {{2, 2}, {0, -1}, {3, 1}, {-2, 1}};
  for (const auto& b : bad) {
    RemoveListItems(list, b.start, b.count);
    EXPECT_EQ(TakeReport(), Usage(1, "RemoveListItems")) << b.start << "," << b.count;
    EXPECT_EQ(list->count, 3);
  }

  RemoveListItem(list, 2);
  EXPECT_EQ(list->count, 2);
  // Emptying resets the count and the used text but keeps the slots, so the list can be filled
  // again at no cost.
  ZeroList(list);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->longVal, 0);
  EXPECT_EQ(Slots(list), slots);
  AddToZYMList(list, "again", 0);
  EXPECT_EQ(list_internal::ItemOffset(list, 0), 0);  // the store starts over
  EXPECT_STREQ(StringAt(list, 0), "again");
  KillList(list);
}

// Two 4-byte offsets leave 8 bytes of items; "abc" takes 4 bytes and "defgh" 6, which leaves 10
// bytes of text.
TEST_F(ListCore, MinimizeShrinksToUse) {
  ZYMList list = InitZYMList(0, Cstring, 10);
  AddToZYMList(list, "abc", 0);
  AddToZYMList(list, "defgh", 0);
  MinimizeList(list);
  EXPECT_EQ(list->open, 0);
  EXPECT_EQ(GetHandleSize(list->items), 8);
  EXPECT_EQ(GetHandleSize(list->text), 10);
  // Shrinking must end with the items locked again, because this list is not floating.
  EXPECT_TRUE(HGetState(list->items) & kHandleLockedBit);
  EXPECT_STREQ(StringAt(list, 1), "defgh");
  // Neither block has room left at this point, so this add has to grow both.
  EXPECT_EQ(AddToZYMList(list, "ij", 0), 2);
  EXPECT_STREQ(StringAt(list, 2), "ij");
  KillList(list);
  MinimizeList(nullptr);
  EXPECT_TRUE(captured.empty());
}

// The start index is included in the search: from 1, "alpha" passes "beta" and matches "ALPHA" at
// 2. Starting at the count finds nothing and is not an error.
TEST_F(ListCore, SearchingBounds) {
  ZYMList list = InitZYMList(0, Cstring, 0);
  for (const char* w : {"alpha", "beta", "ALPHA"}) AddToZYMList(list, w, 0);
  EXPECT_EQ(IsInList(list, "Alpha"), 0);
  EXPECT_EQ(IsInListAfter(list, "alpha", 1), 2);
  EXPECT_EQ(IsInListAfter(list, "alpha", list->count), -1);
  EXPECT_EQ(IsInListAfter(list, "gamma", 0), -1);
  // A missing list counts as one without a match, so callers need no check of their own before
  // searching.
  EXPECT_EQ(IsInListAfter(nullptr, "alpha", 0), -1);
  EXPECT_EQ(FindInList(list, "BETA"), GetFromList(list, 1));
  EXPECT_EQ(FindInList(list, "gamma"), nullptr);
  KillList(list);
  EXPECT_TRUE(captured.empty());
}

// Lists can be joined only if their kind and record size agree, and a list cannot be appended to
// itself. A refusal returns null without a report.
TEST_F(ListCore, AppendListsOfDifferentKindsChangesNeither) {
  ZYMList records = InitZYMList(4, structure, 0);
  ZYMList strings = InitZYMList(0, Cstring, 0);
  ZYMList blockList = InitZYMList(0, blocks, 0);
  ZYMList wide = InitZYMList(8, structure, 0);
  SInt32 v = 1;
  AddToZYMList(records, &v, 0);
  AddToZYMList(strings, "word", 0);
  AddBlockToZYMList(blockList, "bb", 2, 0);
  AddToZYMList(wide, nullptr, 0);
  const std::pair<ZYMList, ZYMList> pairs[] = {
      {records, strings}, {strings, records}, {strings, blockList}, {records, wide}, {records, records}};
  for (auto [one, two] : pairs) {
    // The structs are copied before the call and compared byte by byte after it, so a change to
    // any field would show, handles and counts included.
    ZYMListStruct oneBefore = *one;
    ZYMListStruct twoBefore = *two;
    EXPECT_EQ(AppendLists(one, two), nullptr);
    EXPECT_EQ(std::memcmp(&oneBefore, one, sizeof oneBefore), 0);
    EXPECT_EQ(std::memcmp(&twoBefore, two, sizeof twoBefore), 0);
  }
  EXPECT_STREQ(StringAt(strings, 0), "word");
  for (ZYMList l : {records, strings, blockList, wide}) KillList(l);
  EXPECT_TRUE(captured.empty());
}

// The offsets of the second list count from the start of its own store, so they must be raised by
// the text already in the first. "red" and "green" use 10 bytes, so "blue" and "yellow" move from
// 0 and 6 to 10 and 16.
TEST_F(ListCore, AppendAndCombineStringLists) {
  ZYMList one = InitZYMList(0, Cstring, 4);
  ZYMList two = InitZYMList(0, Cstring, 3);
  AddToZYMList(one, "red", 0);
  AddToZYMList(one, "green", 0);
  AddToZYMList(two, "blue", 0);
  AddToZYMList(two, "yellow", 0);
  SInt32 oneUsed = one->longVal;
  SInt32 twoUsed = two->longVal;

  ASSERT_EQ(AppendLists(one, two), one);
  EXPECT_EQ(one->count, 4);
  // The free slots of `one` are given up and those of `two` come along behind its items, so the
  // result has as many free as `two` had.
  EXPECT_EQ(one->open, two->open);
  EXPECT_EQ(one->longVal, oneUsed + twoUsed);
  const char* expected[] = {"red", "green", "blue", "yellow"};
  for (SInt16 i = 0; i < 4; ++i) EXPECT_STREQ(StringAt(one, i), expected[i]);
  // `two` still reads as itself: its offsets were not shifted in place.
  EXPECT_STREQ(StringAt(two, 1), "yellow");
  // This add takes the slot that came over from `two` and puts its text after the joined store;
  // "yellow" is read again to show that it was not overwritten.
  EXPECT_EQ(AddToZYMList(one, "violet", 0), 4);
  EXPECT_STREQ(StringAt(one, 4), "violet");
  EXPECT_STREQ(StringAt(one, 3), "yellow");

  // Taken before `three` is made, so an equal number afterwards means that CombineLists disposed
  // of it. The caller must not use or kill it again.
  SInt16 lists = listAllocCount;
  ZYMList three = InitZYMList(0, Cstring, 0);
  AddToZYMList(three, "indigo", 0);
  EXPECT_EQ(CombineLists(one, three), one);
  EXPECT_EQ(listAllocCount, lists);  // `three` was killed
  EXPECT_STREQ(StringAt(one, 5), "indigo");
  KillList(one);
  KillList(two);
  EXPECT_TRUE(captured.empty());
}

// The free slots of the appended list are shifted too, whatever they hold
// (what a removed item left, say): the sum wraps instead of overflowing,
// and the items and later additions read as before.
TEST_F(ListCore, AppendListsShiftsWhateverAFreeSlotHolds) {
  ZYMList one = InitZYMList(0, Cstring, 2);
  ZYMList two = InitZYMList(0, Cstring, 3);
  AddToZYMList(one, "red", 0);
  AddToZYMList(two, "blue", 0);
  ASSERT_GT(two->open, 0);
  const SInt32 stale = INT32_MAX;
  // Puts the largest SInt32 into the first free slot of `two`. "red" uses 4 bytes, so appending
  // adds 4 to it, which would overflow in signed arithmetic.
  std::memcpy(*two->items + two->count * 4, &stale, 4);
  ASSERT_EQ(AppendLists(one, two), one);
  EXPECT_STREQ(StringAt(one, 0), "red");
  EXPECT_STREQ(StringAt(one, 1), "blue");
  // The stale value has landed in slot 2, and this add must replace it with a proper offset.
  EXPECT_EQ(AddToZYMList(one, "green", 0), 2);
  EXPECT_STREQ(StringAt(one, 2), "green");
  KillList(one);
  KillList(two);
  EXPECT_TRUE(captured.empty());
}

// The four free slots of `one` are dropped: its 1 used slot and the 2 slots of `two` make 3, of
// which 1 is free.
TEST_F(ListCore, AppendStructureLists) {
  ZYMList one = InitZYMList(sizeof(Rec10), structure, 5);
  ZYMList two = InitZYMList(sizeof(Rec10), structure, 2);
  Rec10 a = MakeRec('a'), b = MakeRec('b');
  AddToZYMList(one, &a, 0);
  AddToZYMList(two, &b, 0);
  ASSERT_EQ(AppendLists(one, two), one);
  EXPECT_EQ(one->count, 2);
  EXPECT_EQ(one->open, 1);
  EXPECT_EQ(GetHandleSize(one->items), 3 * static_cast<SInt32>(sizeof(Rec10)));
  EXPECT_EQ(static_cast<char*>(GetFromList(one, 1))[0], 'b');
  KillList(one);
  KillList(two);
}

// Freezing does not block changes. The call is reported under the name of the operation, with 0
// where the refused calls in this file give 1, and then carried out.
TEST_F(ListCore, FrozenListsAreReportedButServed) {
  const char* places[] = {"AddToList", "RemoveListItems", "ZeroList", "MinimizeList", "AppendLists", "SortList"};
  for (const char* place : places) {
    ZYMList list = InitZYMList(0, Cstring | LIST_FLOATING, 4);
    ZYMList other = InitZYMList(0, Cstring, 1);
    AddToZYMList(list, "b", 0);
    AddToZYMList(list, "a", 0);
    FreezeList(list);
    std::string p = place;
    if (p == "AddToList") {
      EXPECT_EQ(AddToZYMList(list, "c", 0), 2);
    } else if (p == "RemoveListItems") {
      RemoveListItem(list, 0);
      EXPECT_EQ(list->count, 1);
    } else if (p == "ZeroList") {
      ZeroList(list);
      EXPECT_EQ(list->count, 0);
    } else if (p == "MinimizeList") {
      MinimizeList(list);
      EXPECT_EQ(list->open, 0);
    } else if (p == "AppendLists") {
      // The appended list is empty, so this branch checks the report and the result, not the
      // joining of items.
      EXPECT_EQ(AppendLists(list, other), list);
    } else {
      SortList(list);
      EXPECT_STREQ(StringAt(list, 0), "a");
    }
    EXPECT_EQ(TakeReport(), Usage(0, place));
    EXPECT_TRUE(HGetState(list->items) & kHandleLockedBit) << place << ": a frozen list must stay put";
    // Thawed first, because killing a frozen list brings a report of its own and would upset the
    // check at the end.
    ThawList(list);
    KillList(list);
    KillList(other);
  }
  EXPECT_TRUE(captured.empty());
}

// Freezes are counted: two freezes need two thaws, and only the last thaw unlocks the two blocks
// of a floating list.
TEST_F(ListCore, FreezeAndThaw) {
  ZYMList floating = InitZYMList(0, Cstring | LIST_FLOATING | LIST_MOVE_HIGH, 0);
  AddToZYMList(floating, "x", 0);
  EXPECT_FALSE(HGetState(floating->items) & kHandleLockedBit);
  FreezeList(floating);
  FreezeList(floating);
  EXPECT_EQ(floating->lock, 2);
  EXPECT_TRUE(HGetState(floating->items) & kHandleLockedBit);
  EXPECT_TRUE(HGetState(floating->text) & kHandleLockedBit);
  ThawList(floating);
  EXPECT_TRUE(HGetState(floating->items) & kHandleLockedBit);
  ThawList(floating);
  EXPECT_EQ(floating->lock, 0);
  EXPECT_FALSE(HGetState(floating->items) & kHandleLockedBit);
  EXPECT_FALSE(HGetState(floating->text) & kHandleLockedBit);
  EXPECT_TRUE(captured.empty());

  // One thaw too many is reported and leaves the count at 0 instead of going below it.
  ThawList(floating);
  EXPECT_EQ(TakeReport(), Usage(1, "ThawList"));
  EXPECT_EQ(floating->lock, 0);

  // The count is at 0 again. 1022 freezes pass quietly, the 1023rd reaches the maximum and is
  // reported, and the one after that is reported without raising the count. Hence 1023 thaws, not
  // 1024, bring it back to 0.
  for (int i = 0; i < 1022; ++i) FreezeList(floating);
  EXPECT_TRUE(captured.empty());
  FreezeList(floating);
  EXPECT_EQ(TakeReport(), Usage(1, "FreezeList"));
  EXPECT_EQ(floating->lock, kListMaxLock);
  FreezeList(floating);
  EXPECT_EQ(TakeReport(), Usage(1, "FreezeList"));
  EXPECT_EQ(floating->lock, kListMaxLock);
  for (int i = 0; i < 1023; ++i) ThawList(floating);
  EXPECT_EQ(floating->lock, 0);
  EXPECT_TRUE(captured.empty());
  KillList(floating);

  // In a list that is not floating the items are locked anyway, so freezing and thawing change no
  // field. Even the surplus thaw goes unreported.
  ZYMList fixed = InitZYMList(4, structure, 0);
  ZYMListStruct before = *fixed;
  FreezeList(fixed);
  ThawList(fixed);
  ThawList(fixed);
  EXPECT_EQ(std::memcmp(&before, fixed, sizeof before), 0);
  EXPECT_TRUE(HGetState(fixed->items) & kHandleLockedBit);
  EXPECT_TRUE(captured.empty());
  KillList(fixed);
}

// A null list is reported with 0 and a frozen one with 1. In the second case the list is still
// taken off the count of lists.
TEST_F(ListCore, KillReports) {
  KillList(nullptr);
  EXPECT_EQ(TakeReport(), Usage(0, "KillList"));
  SInt16 lists = listAllocCount;
  ZYMList floating = InitZYMList(4, structure | LIST_FLOATING, 0);
  FreezeList(floating);
  KillList(floating);  // freed all the same; the leak checker would see otherwise
  EXPECT_EQ(TakeReport(), Usage(1, "KillList"));
  EXPECT_EQ(listAllocCount, lists);
}

// The last argument sets the named flags when 1 and clears them when 0. The kind of the list
// cannot be changed this way: the extra 1 in the mask has no effect on the flags.
TEST_F(ListCore, EndowList) {
  ZYMList list = InitZYMList(0, Cstring, 0);
  EndowList(list, LIST_FLOATING | LIST_ZERO_NEW | LIST_CASE_SENSITIVE | 1, 1);
  EXPECT_EQ(list->flags, LIST_FLAG_TEXT_STORE | LIST_FLAG_CSTRINGS | LIST_FLAG_FLOATING | LIST_FLAG_ZERO_NEW |
                             LIST_FLAG_CASE_SENSITIVE);
  // Making a list floating takes effect at once: the items and the text are unlocked, and clearing
  // the flag below locks them again.
  EXPECT_FALSE(HGetState(list->items) & kHandleLockedBit);
  EXPECT_FALSE(HGetState(list->text) & kHandleLockedBit);
  AddToZYMList(list, "Case", 0);
  EXPECT_EQ(IsInList(list, "CASE"), -1);
  EndowList(list, LIST_FLOATING | LIST_CASE_SENSITIVE, 0);
  // LIST_ZERO_NEW was not in the second mask, so it stays set.
  EXPECT_EQ(list->flags, LIST_FLAG_TEXT_STORE | LIST_FLAG_CSTRINGS | LIST_FLAG_ZERO_NEW);
  EXPECT_TRUE(HGetState(list->items) & kHandleLockedBit);
  EXPECT_TRUE(HGetState(list->text) & kHandleLockedBit);
  EXPECT_EQ(IsInList(list, "CASE"), 0);
  KillList(list);
}

// A copy has its own two blocks and starts unfrozen even if the source is frozen. Unlike an
// archive it keeps the comparison procedure, since both lists live in the same process.
TEST_F(ListCore, DuplicateIsIndependent) {
  SInt16 lists = listAllocCount;
  ZYMList list = InitZYMList(0, Cstring | LIST_FLOATING, 0);
  list->compare = [](const void* a, const void* b) -> SInt16 {
    return static_cast<SInt16>(std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)));
  };
  AddToZYMList(list, "one", 0);
  AddToZYMList(list, "two", 0);
  FreezeList(list);
  ZYMList copy = DuplicateList(list);
  ThawList(list);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->lock, 0);
  EXPECT_EQ(copy->compare, list->compare);
  EXPECT_NE(copy->items, list->items);
  EXPECT_NE(copy->text, list->text);
  AddToZYMList(list, "three", 0);
  // Overwrites the text in place with a string of the same length; a copy that shared the store
  // would now read "ONE".
  std::strcpy(static_cast<char*>(GetFromList(list, 0)), "ONE");
  EXPECT_EQ(copy->count, 2);
  EXPECT_STREQ(StringAt(copy, 0), "one");
  EXPECT_STREQ(StringAt(copy, 1), "two");
  EXPECT_EQ(listAllocCount, lists + 1);  // copies are not counted
  KillList(copy);
  KillList(list);
  EXPECT_TRUE(captured.empty());
}

// The memory comes from the procedure passed in, so the caller owns the array and frees it with
// the matching call, here DisposePtr for NewPtr.
TEST_F(ListCore, ListToArray) {
  auto alloc = [](SInt32 size) -> Ptr { return NewPtr(size); };
  ZYMList strings = InitZYMList(0, Cstring, 0);
  for (const char* w : {"zero", "one", "two"}) AddToZYMList(strings, w, 0);
  // "zero" took 6 bytes, so the first string left starts at offset 6. The array's pointers must be
  // worked out from the real offsets, not from a store that begins with item 0.
  RemoveListItem(strings, 0);  // offsets no longer start at 0
  auto** array = static_cast<char**>(ListToArray(strings, alloc));
  ASSERT_NE(array, nullptr);
  EXPECT_STREQ(array[0], "one");
  EXPECT_STREQ(array[1], "two");
  std::strcpy(static_cast<char*>(GetFromList(strings, 0)), "ONE");
  EXPECT_STREQ(array[0], "one");  // a copy, not the list's store
  DisposePtr(reinterpret_cast<Ptr>(array));  // one block holds everything
  KillList(strings);

  ZYMList records = InitZYMList(4, structure, 0);
  // For a structure list the array is just the records one after another, with no pointers in
  // front.
  for (SInt32 v : {5, 6, 7}) AddToZYMList(records, &v, 0);
  auto* values = static_cast<SInt32*>(ListToArray(records, alloc));
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values[0], 5);
  EXPECT_EQ(values[2], 7);
  DisposePtr(reinterpret_cast<Ptr>(values));
  KillList(records);

  // A null list gives null and no report.
  EXPECT_EQ(ListToArray(nullptr, alloc), nullptr);
  EXPECT_TRUE(captured.empty());
}

}  // namespace
