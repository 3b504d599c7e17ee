/*
 * Checks an array of object pointers that grows and shrinks in steps of the size given at
 * creation, and who owns each object along the way. Delete, duplicate and compare routines are
 * plugged in per list. The recording delete routine writes to one shared vector, which is emptied
 * before each test. Allocation faults are armed just before the call they should hit and disarmed
 * after each test.
 */
#include "foundations/lists/ObjList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/memory/Memory.h"

namespace {

// Objects are malloc'ed ints so the default `free` deleter fits them.
int* newInt(int v) {
  auto p = static_cast<int*>(std::malloc(sizeof(int)));
  *p = v;
  return p;
}

// Values in the order of their deletion, so a test can check both which objects went and which
// went first.
std::vector<int> g_deleted;
void recordDelete(void* obj) {
  g_deleted.push_back(*static_cast<int*>(obj));
  std::free(obj);
}
// The added 100 tells a copy from its original: 1 is stored as 101.
void* dupInt(void* obj) { return newInt(*static_cast<int*>(obj) + 100); }
void* failDup(void*) { return nullptr; }
// Zero means equal, as with strcmp, but a nonzero result says nothing about order.
int cmpInt(void* obj, void* key) { return *static_cast<int*>(obj) != *static_cast<int*>(key); }

struct ObjListTest : ::testing::Test {
  void SetUp() override { g_deleted.clear(); }
  void TearDown() override { memory_test::FailNthAllocation(0); }
};

TEST_F(ObjListTest, ArrayGrowsAndShrinksByItsStep) {
  pObjList list = ObjList_New(4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->objs, nullptr);
  EXPECT_EQ(list->size, 0);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(ObjList_AddObj(list, newInt(i), 0), 0);
  EXPECT_EQ(list->size, 4);
  // Four objects fill the first step exactly, so the fifth needs a second one: 4 + 4 = 8.
  ASSERT_EQ(ObjList_AddObj(list, newInt(4), 0), 0);
  EXPECT_EQ(list->size, 8);
  EXPECT_EQ(ObjList_GetSize(list), 5);

  // Taking one of five out shrinks back to one step; order is kept.
  void* taken = ObjList_GetObj(list, 1, 1);
  // A last argument of 1 takes the object out and hands it to the caller, who must free it; 0 only
  // looks and leaves it with the list.
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*static_cast<int*>(taken), 1);
  std::free(taken);
  EXPECT_EQ(list->size, 4);
  const int expected[] = {0, 2, 3, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(*static_cast<int*>(ObjList_GetObj(list, i, 0)), expected[i]);

  while (ObjList_GetSize(list) > 0) std::free(ObjList_GetObj(list, 0, 1));
  // Taking out the last object releases the pointer array too, so an empty list is back in its
  // initial state.
  EXPECT_EQ(list->objs, nullptr);
  EXPECT_EQ(list->size, 0);
  ObjList_Del(list);
}

TEST_F(ObjListTest, GetObjOutsideTheListGivesNull) {
  pObjList list = ObjList_New(2);
  ASSERT_EQ(ObjList_AddObj(list, newInt(7), 0), 0);
  // With one object stored, index 1 is the first one past the end.
  for (int i : {-1, 1, 5}) {
    EXPECT_EQ(ObjList_GetObj(list, i, 0), nullptr) << i;
    EXPECT_EQ(ObjList_GetObj(list, i, 1), nullptr) << i;
  }
  EXPECT_EQ(ObjList_GetSize(list), 1);
  EXPECT_EQ(ObjList_GetObj(nullptr, 0, 0), nullptr);
  EXPECT_EQ(ObjList_GetSize(nullptr), -1);
  ObjList_Del(list);
}

TEST_F(ObjListTest, SelectAnswersIndexOrCountOrMinusOne) {
  pObjList list = ObjList_New(4);
  int key = 3;
  ObjList_SetCmpF(list, cmpInt);
  EXPECT_EQ(ObjList_Select(list, &key), -1) << "empty list";
  for (int v : {5, 3, 3}) ObjList_AddObj(list, newInt(v), 0);
  EXPECT_EQ(ObjList_Select(list, &key), 1) << "first match";
  int missing = 9;
  // A miss gives the object count, which is not a valid index, so callers must compare the result
  // with the size and not only with -1.
  EXPECT_EQ(ObjList_Select(list, &missing), 3) << "no match gives n";
  EXPECT_EQ(ObjList_Select(list, nullptr), -1);
  EXPECT_EQ(ObjList_Select(nullptr, &key), -1);
  ObjList_SetCmpF(list, nullptr);
  EXPECT_EQ(ObjList_Select(list, &key), -1) << "no compare routine";
  ObjList_Del(list);
}

TEST_F(ObjListTest, DuplicateAddUsesTheRoutineAndNeedsIt) {
  pObjList list = ObjList_New(4);
  ObjList_SetDelF(list, recordDelete);
  // When a copy is asked for, the caller keeps the original. This one is on the stack, so passing
  // it to the delete routine would free memory that malloc never gave.
  int original = 1;
  EXPECT_EQ(ObjList_AddObj(list, &original, 1), -1) << "no duplicate routine";
  ObjList_SetDupF(list, failDup);
  EXPECT_EQ(ObjList_AddObj(list, &original, 1), -1) << "the routine failed";
  EXPECT_EQ(ObjList_GetSize(list), 0);
  ObjList_SetDupF(list, dupInt);
  ASSERT_EQ(ObjList_AddObj(list, &original, 1), 0);
  auto stored = static_cast<int*>(ObjList_GetObj(list, 0, 0));
  EXPECT_NE(stored, &original);
  EXPECT_EQ(*stored, 101);
  EXPECT_TRUE(g_deleted.empty()) << "the caller's object is never deleted";
  EXPECT_EQ(ObjList_AddObj(list, nullptr, 0), -1);
  ObjList_Del(list);
}

TEST_F(ObjListTest, FailedGrowthDeletesTheObjectInHand) {
  pObjList list = ObjList_New(1);
  ObjList_SetDelF(list, recordDelete);
  ObjList_SetDupF(list, dupInt);
  ASSERT_EQ(ObjList_AddObj(list, newInt(1), 0), 0);
  // With a step of 1 the array is already full, so the next add must allocate a larger one and
  // meets the fault.
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(ObjList_AddObj(list, newInt(2), 0), -1);
  int original = 3;
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(ObjList_AddObj(list, &original, 1), -1);
  // A failed add still uses up what it was to store: the 2 handed over, and the copy 3 + 100 =
  // 103. The caller must not free the 2 again, while the original 3 stays with its owner.
  EXPECT_EQ(g_deleted, (std::vector<int>{2, 103}));
  EXPECT_EQ(ObjList_GetSize(list), 1);
  EXPECT_EQ(list->size, 1);
  ObjList_Del(list);
}

TEST_F(ObjListTest, FailedShrinkKeepsEverything) {
  pObjList list = ObjList_New(2);
  for (int v : {0, 1, 2}) ObjList_AddObj(list, newInt(v), 0);
  memory_test::FailNthAllocation(1);
  // Three objects at a step of 2 take a size of 4. Two would fit in 2, but the smaller array
  // cannot be had, so the old one stays in use.
  std::free(ObjList_GetObj(list, 2, 1));
  EXPECT_EQ(list->size, 4);
  EXPECT_EQ(*static_cast<int*>(ObjList_GetObj(list, 1, 0)), 1);
  ObjList_Del(list);
}

TEST_F(ObjListTest, DelDeletesLastFirst) {
  pObjList list = ObjList_New(2);
  ObjList_SetDelF(list, recordDelete);
  for (int v : {1, 2, 3}) ObjList_AddObj(list, newInt(v), 0);
  ObjList_Del(list);
  EXPECT_EQ(g_deleted, (std::vector<int>{3, 2, 1}));
  ObjList_Del(nullptr);
}

TEST_F(ObjListTest, StepMustBePositive) {
  EXPECT_EQ(ObjList_New(0), nullptr);
  EXPECT_EQ(ObjList_New(-3), nullptr);
  // A list can also live in the caller's own storage: Init sets it up in place and answers 0 or
  // -1, where New answers a pointer or null.
  sObjList local;
  EXPECT_EQ(ObjList_Init(&local, 0), -1);
  EXPECT_EQ(ObjList_Init(nullptr, 4), -1);
  ASSERT_EQ(ObjList_Init(&local, 4), 0);
  EXPECT_EQ(local.objdel, static_cast<tDelF>(std::free));
  EXPECT_EQ(local.n, 0);
  EXPECT_EQ(local.objs, nullptr);
}

}  // namespace
