// The chain of open files and the lookups over it.
#include "ResourceTestSupport.h"

namespace {

// Two files laid out so that every kind of lookup can be told apart: 'TEST' 128 "Shared" is in
// both with different bytes, 129 only in older, 130 only in newer, and the type 'OLDT' only in
// older. The file opened last is current and heads the search.
struct ResourceChain : ResourceFolder {
  SInt16 older = 0, newer = 0;

  void SetUp() override {
    ResourceFolder::SetUp();
    MakeFile("older.rsrc", {{'TEST', 128, BytesOf("older 128"), "Shared"},
                            {'TEST', 129, BytesOf("only older"), "Alpha"},
                            {'OLDT', 1, BytesOf("x"), nullptr}});
    MakeFile("newer.rsrc", {{'TEST', 128, BytesOf("newer 128"), "Shared"},
                            {'TEST', 130, BytesOf("only newer"), "Beta"}});
    older = Open("older.rsrc", fsRdPerm);
    newer = Open("newer.rsrc", fsRdPerm);
    ASSERT_GT(older, 0);
    ASSERT_GT(newer, 0);
  }
};

TEST_F(ResourceChain, NewestFileFirstThenOlderOnes) {
  EXPECT_EQ(CurResFile(), newer);
  EXPECT_EQ(HandleBytes(GetResource('TEST', 128)), BytesOf("newer 128"));
  EXPECT_EQ(HandleBytes(GetResource('TEST', 129)), BytesOf("only older"));
  // A resource found further down the chain still belongs to the file it came from.
  EXPECT_EQ(HomeResFile(GetResource('TEST', 129)), older);
  EXPECT_EQ(HandleBytes(GetNamedResource('TEST', PStr("Shared"))), BytesOf("newer 128"));

  // From the older file the search goes down only: the newer one is above it.
  UseResFile(older);
  EXPECT_EQ(HandleBytes(GetResource('TEST', 128)), BytesOf("older 128"));
  EXPECT_EQ(GetResource('TEST', 130), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

// The Get1 and Count1 calls stop at the current file, newer, while the plain ones go on to older.
TEST_F(ResourceChain, OneFileCallsLookInTheCurrentFileAlone) {
  EXPECT_EQ(Get1Resource('TEST', 129), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(Get1NamedResource('TEST', PStr("Alpha")), nullptr);
  EXPECT_NE(Get1Resource('TEST', 130), nullptr);
  // A successful call clears the error that the failed lookups before it left.
  EXPECT_EQ(ResError(), noErr);

  // Two from each file: the older 128 counts although GetResource would not reach it from here.
  EXPECT_EQ(CountResources('TEST'), 4);  // hidden ones count too
  EXPECT_EQ(Count1Resources('TEST'), 2);
  // 'TEST' is in both files but counts once; 'OLDT' is the second type.
  EXPECT_EQ(CountTypes(), 2);
  EXPECT_EQ(Count1Types(), 1);
  ResType t = 0;
  GetIndType(&t, 2);
  EXPECT_EQ(t, static_cast<ResType>('OLDT'));
  // The current file has a single type. An index past the end sets the type to 0, overwriting the
  // value left from the call above.
  Get1IndType(&t, 2);
  EXPECT_EQ(t, 0u);
  EXPECT_EQ(ResError(), resNotFound);

  // Index order: the current file's resources, then the older file's.
  EXPECT_EQ(HandleBytes(GetIndResource('TEST', 2)), BytesOf("only newer"));
  // The full order is newer 128, newer 130, older 128, older 129, so index 3 reaches the hidden
  // resource. Indexes start at 1, and 0 and 5 both find nothing.
  EXPECT_EQ(HandleBytes(GetIndResource('TEST', 3)), BytesOf("older 128"));
  EXPECT_EQ(GetIndResource('TEST', 5), nullptr);
  EXPECT_EQ(GetIndResource('TEST', 0), nullptr);
  EXPECT_EQ(Get1IndResource('TEST', 3), nullptr);
}

TEST_F(ResourceChain, NamesIgnoreCaseButNotAccents) {
  Handle h = nullptr;
  h = Get1Resource('TEST', 130);
  ASSERT_NE(h, nullptr);
  // Renaming needs a writer: reopen the newer file for writing.
  Close(newer);
  newer = Open("newer.rsrc");
  ASSERT_GT(newer, 0);
  // The ID is passed unchanged, so only the name is replaced. The lookups below see it without the
  // file being closed first.
  SetResInfo(Get1Resource('TEST', 130), 130, PStr("Caf\x8E Script"));  // é
  ASSERT_EQ(ResError(), noErr);
  // Names are Mac Roman: 0x8E and 0x83 are the same letter in two cases and match, while a plain e
  // is another letter. The whole name must match, so one cut short by a letter is not found.
  const struct {
    const char* name;
    bool found;
  } cases[] = {
      {"Caf\x8E Script", true}, {"CAF\x83 SCRIPT", true},  // É is the capital of é
      {"caf\x8E script", true},  {"Cafe Script", false},    {"Caf\x8E Scrip", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetNamedResource('TEST', PStr(c.name)) != nullptr, c.found) << c.name;
  }
}

TEST_F(ResourceChain, FindingWithoutLoading) {
  // With loading off a lookup gives a real handle whose block is still empty; name, ID and size
  // can be asked without reading the data.
  SetResLoad(false);
  Handle h = GetResource('TEST', 129);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(*h, nullptr) << "not loaded";
  SInt16 id = 0;
  Str255 name;
  GetResInfo(h, &id, nullptr, name);
  EXPECT_EQ(id, 129);
  EXPECT_EQ(PStringToString(name), "Alpha");
  // "only older" has 10 bytes, known before the data is loaded.
  EXPECT_EQ(GetResourceSizeOnDisk(h), 10);
  // An explicit load fills this same handle even while automatic loading is off.
  LoadResource(h);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(HandleBytes(h), BytesOf("only older"));
  // A later lookup answers the same handle; a purged block is read again.
  SetResLoad(true);
  EXPECT_EQ(GetResource('TEST', 129), h);
  // Emptying frees the block but keeps the handle, as a purge would; the next lookup fills it
  // again.
  EmptyHandle(h);
  EXPECT_EQ(HandleBytes(GetResource('TEST', 129)), BytesOf("only older"));
}

// newer was both current and first in the chain. Once it is closed, its resources are gone and the
// older 128 is no longer hidden.
TEST_F(ResourceChain, ClosingTheCurrentFileMakesTheOlderOneCurrent) {
  Handle h = GetResource('TEST', 130);
  ASSERT_NE(h, nullptr);
  Close(newer);
  EXPECT_EQ(CurResFile(), older);
  EXPECT_EQ(GetResource('TEST', 130), nullptr);
  EXPECT_EQ(HandleBytes(GetResource('TEST', 128)), BytesOf("older 128"));
  // A closed file's number is refused and the current file stays as it was; closing it a second
  // time is an error as well.
  UseResFile(newer);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), older);
  CloseResFile(newer);
  EXPECT_EQ(ResError(), resFNotFound);
}

TEST_F(ResourceChain, DetachAndRelease) {
  Handle h = GetResource('TEST', 129);
  DetachResource(h);
  EXPECT_EQ(ResError(), noErr);
  // Detaching clears the handle's resource mark, so it no longer has a home file, and HomeResFile
  // answers -1.
  EXPECT_EQ(HGetState(h) & kHandleResourceBit, 0);
  EXPECT_EQ(HomeResFile(h), -1);
  EXPECT_EQ(ResError(), resNotFound);
  Handle again = GetResource('TEST', 129);
  EXPECT_NE(again, h) << "a detached handle is the caller's; the resource is read afresh";
  Close(older);
  EXPECT_EQ(HandleBytes(h), BytesOf("only older")) << "a detached handle outlives its file";
  // No file owns the detached handle any more, so the test must dispose of it.
  DisposeHandle(h);

  Handle r = GetResource('TEST', 130);
  // r is freed here and must not be used again; the next lookup reads the data anew.
  ReleaseResource(r);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(HandleBytes(GetResource('TEST', 130)), BytesOf("only newer"));
  ReleaseResource(nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResourceChain, ShortageOfMemoryIsReported) {
  // One allocation fails and later ones succeed, so the same lookup repeated below works: the
  // failure left nothing behind that blocks it.
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(GetResource('TEST', 129), nullptr);
  EXPECT_EQ(ResError(), memFullErr);
  EXPECT_EQ(HandleBytes(GetResource('TEST', 129)), BytesOf("only older"));
  // The data block itself failing: the empty handle is kept and filled later.
  Handle h = nullptr;
  // Loading off lets the handle be made without its data, so that the failure set up below strikes
  // the data block in LoadResource and not the handle.
  SetResLoad(false);
  h = GetResource('TEST', 130);
  SetResLoad(true);
  memory_test::FailNthAllocation(1);
  LoadResource(h);
  EXPECT_EQ(ResError(), memFullErr);
  EXPECT_EQ(*h, nullptr);
  // The failed load kept the handle registered: the lookup answers the same one and, with loading
  // on again, fills it.
  EXPECT_EQ(GetResource('TEST', 130), h);
  EXPECT_EQ(HandleBytes(h), BytesOf("only newer"));
}

TEST_F(ResourceChain, AFileOpenedAgainAnswersItsNumber) {
  // No second copy is opened: the call answers the number the file already has, and the file keeps
  // its place in the chain.
  EXPECT_EQ(OpenResFilePath(At("older.rsrc").c_str(), fsRdPerm), older);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(CurResFile(), newer) << "not made current again";
}

}  // namespace
