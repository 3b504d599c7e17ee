/*
 * Checks a request on its own, with no manager running: its defaults, its accessors' refusals, and
 * how it is duplicated and deleted. Block stands in for user data and counts its deletions in the
 * test's own variable, so a test can tell whether a request and its copy each free their own
 * block. Null requests are refused with -1 by the accessors and accepted by Req_Delete.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundations/system/RequestManager.h"

namespace {

struct Block {
  sGenericData data;
  int value;
  int* deletes;
};

// Copies the block, then points PrivateData at the copy; left alone it would still name the
// original, and deleting the copy would free the wrong block. The value goes up by one so that a
// test can tell the two apart, while both share one delete counter.
pGenericData dupBlock(pGenericData d) {
  auto b = static_cast<Block*>(d->PrivateData);
  auto copy = new Block{*b};
  copy->data.PrivateData = copy;
  copy->value = b->value + 1;
  return &copy->data;
}
pGenericData failDup(pGenericData) { return nullptr; }
void deleteBlock(pGenericData d) {
  auto b = static_cast<Block*>(d->PrivateData);
  ++*b->deletes;
  delete b;
}

Block* newBlock(int value, int* deletes, pGenericData (*dup)(pGenericData) = dupBlock) {
  auto b = new Block{{}, value, deletes};
  // The process slot stays null because nothing here serves the request.
  b->data = {b, dup, nullptr, deleteBlock};
  return b;
}

TEST(RequestTest, NewRequestDefaults) {
  pRequest req = Req_New();
  ASSERT_NE(req, nullptr);
  EXPECT_EQ(req->Data, nullptr);
  EXPECT_EQ(req->ID, 0);
  EXPECT_EQ(req->Priority, 0);
  EXPECT_EQ(req->Status, _REQ_TO_DO);
  EXPECT_EQ(req->SelfRemove, 1);
  EXPECT_EQ(req->SelfDelete, 1);
  Boolean accessible = 1;
  ASSERT_EQ(Req_LockGetAccess(req, &accessible), 0);
  EXPECT_EQ(accessible, 0);
  Req_Unlock(req);
  Req_Delete(req);
}

TEST(RequestTest, AccessorsRefuseNullRequestOrOutArgument) {
  pRequest req = Req_New();
  pGenericData data;
  tRequestPriority prio;
  eRequestStatus status;
  tRequestID id;
  Boolean b;
  // Wraps accessors of different out types in one signature; out false passes null for the out
  // argument, so one loop covers a null request, a null argument and the valid call.
  const std::function<int(pRequest, bool)> calls[] = {
      [&](pRequest r, bool out) { return Req_GetData(r, out ? &data : nullptr); },
      [&](pRequest r, bool out) { return Req_GetPriority(r, out ? &prio : nullptr); },
      [&](pRequest r, bool out) { return Req_GetStatus(r, out ? &status : nullptr); },
      [&](pRequest r, bool out) { return Req_GetID(r, out ? &id : nullptr); },
      [&](pRequest r, bool out) { return Req_GetSelfRemove(r, out ? &b : nullptr); },
      [&](pRequest r, bool out) { return Req_GetSelfDelete(r, out ? &b : nullptr); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(call(nullptr, true), -1);
    EXPECT_EQ(call(req, false), -1);
    EXPECT_EQ(call(req, true), 0);
  }
  EXPECT_EQ(Req_SetData(nullptr, nullptr), -1);
  EXPECT_EQ(Req_SetStatus(nullptr, _REQ_DONE), -1);
  EXPECT_EQ(Req_SetID(nullptr, 1), -1);
  EXPECT_EQ(Req_SetSelfRemove(nullptr, 0), -1);
  EXPECT_EQ(Req_SetSelfDelete(nullptr, 0), -1);
  EXPECT_EQ(Req_LockGetAccess(nullptr, &b), -1);
  EXPECT_EQ(Req_SetAccessUnlock(nullptr, 1), -1);
  EXPECT_EQ(Req_LockWaitAccess(nullptr, 1), -1);
  EXPECT_EQ(Req_Unlock(nullptr), -1);
  Req_Delete(req);
  Req_Delete(nullptr);
}

TEST(RequestTest, DuplicateCopiesFieldsAndData) {
  int deletes = 0;
  pRequest req = Req_New();
  Req_SetData(req, &newBlock(5, &deletes)->data);
  req->Priority = 9;
  Req_SetID(req, 12);
  Req_SetStatus(req, _REQ_PENDING);
  Req_SetSelfRemove(req, 0);
  pRequest copy = Req_Duplicate(req);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->Data, req->Data);
  // 6 is 5 + 1, which shows that the block's own Duplicate routine made the copy.
  EXPECT_EQ(static_cast<Block*>(copy->Data->PrivateData)->value, 6);
  EXPECT_EQ(copy->Priority, 9);
  EXPECT_EQ(copy->ID, 12);
  EXPECT_EQ(copy->Status, _REQ_PENDING);
  EXPECT_EQ(copy->SelfRemove, 0);
  EXPECT_EQ(copy->SelfDelete, 1);
  // Each request needs its own lock, as both are deleted separately below.
  EXPECT_NE(copy->AccessMng, req->AccessMng);
  Req_Delete(copy);
  Req_Delete(req);
  // One deletion for each of the two blocks: deleting a request also deletes its data.
  EXPECT_EQ(deletes, 2);
}

TEST(RequestTest, DuplicateWithoutOrWithFailingDataRoutine) {
  int deletes = 0;
  pRequest req = Req_New();
  Block* block = newBlock(1, &deletes, nullptr);
  Req_SetData(req, &block->data);
  pRequest copy = Req_Duplicate(req);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Data, nullptr) << "no Duplicate routine: a copy without data";
  Req_Delete(copy);
  // A missing routine gives a copy without data, but a routine that answers null makes the whole
  // duplication fail. The original keeps its block, so the count stays 0 until the request is
  // deleted.
  block->data.Duplicate = failDup;
  EXPECT_EQ(Req_Duplicate(req), nullptr);
  EXPECT_EQ(Req_Duplicate(nullptr), nullptr);
  EXPECT_EQ(deletes, 0);
  Req_Delete(req);
  EXPECT_EQ(deletes, 1);
}

}  // namespace
