// Changing resource files: edits reach the file, refusals leave it alone,
// a failed write keeps the old file, and one writer at a time.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ResourceTestSupport.h"
#include "platform/files/FileSpec.h"
#include "platform/files/FinderInfo.h"

namespace {

// Edits resources through open handles and compares the result with the bytes on disk. Each test
// starts from a new edit.rsrc with three resources, opens it through the base fixture, marks or
// changes resources, and writes with WriteResource, UpdateResFile or a close. OnDisk looks at a
// copy of the file, so changes still waiting in memory don't show there. InChild repeats an
// opening from a second process for the lock checks. ResError is read right after the call it
// judges, since the next resource call may replace it.
struct ResourceEditing : ResourceFolder {
  void SetUp() override {
    ResourceFolder::SetUp();
    MakeFile("edit.rsrc", {{'DATA', 128, BytesOf("one"), "First"},
                           {'DATA', 129, BytesOf("two"), nullptr},
                           {'KEEP', 5, BytesOf("protected"), nullptr}});
  }
  // Reads a resource straight from the file, through a fresh opening.
  std::vector<uint8_t> OnDisk(ResType type, SInt16 id) {
    // Opening the copy makes it the current file, so the caller's current file is remembered here
    // and put back below.
    const SInt16 before = CurResFile();
    const std::string copy = At("copy.rsrc");
    // A copy is needed because opening edit.rsrc itself while it is open can answer the existing
    // reference, with its unwritten changes.
    std::filesystem::copy_file(At("edit.rsrc"), copy, std::filesystem::copy_options::overwrite_existing);
    const SInt16 ref = OpenResFilePath(copy.c_str(), fsRdPerm);
    // A single '?' means the copy did not open; an empty result means it opened but has no such
    // resource, or one with no data.
    std::vector<uint8_t> bytes = {'?'};
    if (ref > 0) {
      Handle h = Get1Resource(type, id);
      // The bytes are copied out before the close, which releases the file's handles.
      bytes = h ? HandleBytes(h) : std::vector<uint8_t>{};
      CloseResFile(ref);
    }
    if (before) UseResFile(before);
    return bytes;
  }
};

TEST_F(ResourceEditing, ChangesReachTheFile) {
  const SInt16 ref = Open("edit.rsrc");
  ASSERT_GT(ref, 0);
  Handle h = Get1Resource('DATA', 128);
  // Resizing may move the block, so the handle is dereferenced again afterwards. The data grows
  // from 3 to 5 bytes, which also makes this a write that no longer fits the old space.
  SetHandleSize(h, 5);
  std::memcpy(*h, "ONE!!", 5);
  ChangedResource(h);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_NE(GetResAttrs(h) & resChanged, 0);
  EXPECT_EQ(OnDisk('DATA', 128), BytesOf("one")) << "not written before asked";
  WriteResource(h);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(OnDisk('DATA', 128), BytesOf("ONE!!"));
  EXPECT_EQ(GetResAttrs(h) & resChanged, 0);

  SetResInfo(Get1Resource('DATA', 129), 300, PStr("Renamed"));
  EXPECT_EQ(ResError(), noErr);
  Handle gone = Get1Resource('DATA', 128);
  RemoveResource(gone);
  EXPECT_EQ(ResError(), noErr);
  // Removal clears the resource bit, which hands the block to the caller, who then has to dispose
  // of it.
  EXPECT_EQ(HGetState(gone) & kHandleResourceBit, 0) << "a removed resource's handle is the caller's";
  DisposeHandle(gone);
  Add('NEW ', 7, BytesOf("added"), "Fresh");
  EXPECT_EQ(ResError(), noErr);
  UpdateResFile(ref);
  EXPECT_EQ(ResError(), noErr);

  EXPECT_EQ(OnDisk('DATA', 128), std::vector<uint8_t>{});
  EXPECT_EQ(OnDisk('DATA', 300), BytesOf("two"));
  EXPECT_EQ(OnDisk('NEW ', 7), BytesOf("added"));
  // The name was stored as "Renamed", so this lookup also shows that case is ignored.
  EXPECT_NE(GetNamedResource('DATA', PStr("renamed")), nullptr);
  EXPECT_EQ(Get1Resource('DATA', 129), nullptr);
}

TEST_F(ResourceEditing, RefusedEditsLeaveTheFileAlone) {
  const SInt16 ref = Open("edit.rsrc");
  ASSERT_GT(ref, 0);
  Handle prot = Get1Resource('KEEP', 5);
  // Sets the attribute in memory without marking the resource changed, so this alone gives the
  // close below nothing to write.
  SetResAttrs(prot, resProtected);
  Handle data = Get1Resource('DATA', 128);
  Handle extra = NewHandle(1);
  // The rows run in order on one open file. Since every call is refused, each later row still
  // finds the same IDs, handles and attributes.
  const struct {
    const char* what;
    std::function<void()> call;
    OSErr err;
  } cases[] = {
      {"a protected resource is not changed", [&] { ChangedResource(prot); }, resAttrErr},
      {"nor removed", [&] { RemoveResource(prot); }, rmvResFailed},
      {"nor renamed", [&] { SetResInfo(prot, 6, nullptr); }, resAttrErr},
      {"an ID taken in the file", [&] { AddResource(extra, 'DATA', 129, nullptr); }, addResFailed},
      {"a handle that is a resource already", [&] { AddResource(data, 'OTHR', 1, nullptr); }, addResFailed},
      {"no handle", [&] { AddResource(nullptr, 'OTHR', 1, nullptr); }, addResFailed},
      {"renumbering onto a taken ID", [&] { SetResInfo(data, 129, nullptr); }, addResFailed},
      {"a handle that is no resource", [&] { ChangedResource(extra); }, resNotFound},
  };
  for (const auto& c : cases) {
    c.call();
    EXPECT_EQ(ResError(), c.err) << c.what;
  }
  // All additions of this handle were refused, so it still belongs to the test.
  DisposeHandle(extra);
  // A close writes pending changes, so equal bytes before and after show that none were pending.
  const std::vector<uint8_t> before = ReadFile("edit.rsrc");
  Close(ref);
  EXPECT_EQ(ReadFile("edit.rsrc"), before) << "nothing changed, nothing written";
}

TEST_F(ResourceEditing, AChangedResourceStaysUntilWritten) {
  const SInt16 ref = Open("edit.rsrc");
  ASSERT_GT(ref, 0);
  Handle h = Get1Resource('DATA', 128);
  ChangedResource(h);
  // While the change is unwritten, neither release nor detach may take the handle, or the edit
  // would be lost. WriteResource clears the mark, and the same release then succeeds.
  ReleaseResource(h);
  EXPECT_EQ(ResError(), resAttrErr);
  DetachResource(h);
  EXPECT_EQ(ResError(), resAttrErr);
  EXPECT_EQ(Get1Resource('DATA', 128), h);
  WriteResource(h);
  ReleaseResource(h);
  EXPECT_EQ(ResError(), noErr);
}

TEST_F(ResourceEditing, ReadOnlyFilesRefuseEdits) {
  const SInt16 ref = Open("edit.rsrc", fsRdPerm);
  ASSERT_GT(ref, 0);
  Handle h = Get1Resource('DATA', 128);
  ChangedResource(h);
  EXPECT_EQ(ResError(), wrPermErr);
  RemoveResource(h);
  EXPECT_EQ(ResError(), wrPermErr);
  Handle extra = NewHandle(1);
  AddResource(extra, 'OTHR', 1, nullptr);
  EXPECT_EQ(ResError(), wrPermErr);
  DisposeHandle(extra);
  // Asking to write a file open here for reading takes the lock then.
  EXPECT_EQ(OpenResFilePath(At("edit.rsrc").c_str(), fsRdWrPerm), ref);
  // The same handle that was refused above is accepted now, because permission belongs to the open
  // file and not to the handle.
  ChangedResource(h);
  EXPECT_EQ(ResError(), noErr);
}

TEST_F(ResourceEditing, UniqueIDs) {
  MakeFile("other.rsrc", {{'DATA', 130, BytesOf("x"), nullptr}});
  Open("edit.rsrc", fsRdPerm);
  Open("other.rsrc", fsRdPerm);
  // Searches all open files: 128 and 129 are taken in edit.rsrc and 130 in other.rsrc, which
  // leaves 131.
  EXPECT_EQ(UniqueID('DATA'), 131);
  // Looks at the current file alone, which is other.rsrc as the last one opened, and there 128 is
  // free.
  EXPECT_EQ(Unique1ID('DATA'), 128);
  EXPECT_EQ(UniqueID('NONE'), 128);
}

TEST_F(ResourceEditing, FinderInformationSurvivesAWrite) {
  FInfo info;
  info.fdType = 'SETS';
  info.fdCreator = 'vlmr';
  // Type and creator are not part of the resource map, and a write builds a new file, so they have
  // to be carried over to it.
  ASSERT_EQ(SetPOSIXFinderInfo(At("edit.rsrc"), &info), noErr);
  const SInt16 ref = Open("edit.rsrc");
  ChangedResource(Get1Resource('DATA', 128));
  UpdateResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  FInfo after;
  ASSERT_EQ(GetPOSIXFinderInfo(At("edit.rsrc"), &after), noErr);
  EXPECT_EQ(after.fdType, static_cast<OSType>('SETS'));
  EXPECT_EQ(after.fdCreator, static_cast<OSType>('vlmr'));
}

TEST_F(ResourceEditing, AFailedWriteKeepsTheOldFile) {
  const SInt16 ref = Open("edit.rsrc");
  ASSERT_GT(ref, 0);
  Handle h = Get1Resource('DATA', 128);
  SetHandleSize(h, 100000);
  ChangedResource(h);
  const std::vector<uint8_t> before = ReadFile("edit.rsrc");

  // A file size limit makes the write of the new file fail part way.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit tight = saved;
  // Lowers the soft limit alone; the hard limit stays, so the process may raise it again. The
  // 100000-byte resource cannot fit in 4096 bytes.
  tight.rlim_cur = 4096;
  // By default this signal ends the process. Ignored, it lets the write fail with an error
  // instead, so it must be set before the limit.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  UpdateResFile(ref);
  const OSErr err = ResError();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_NE(err, noErr);
  EXPECT_EQ(ReadFile("edit.rsrc"), before);
  // Must run before OnDisk, which would add copy.rsrc to the folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename(), "edit.rsrc") << "no temporary file is left";
  }
  EXPECT_NE(GetResAttrs(h) & resChanged, 0) << "the change waits for a later write";
  UpdateResFile(ref);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(OnDisk('DATA', 128).size(), 100000u);
}

// Runs `child` in a new process and answers its exit status. The child
// first lets go of the files it inherited (the parent's descriptors, and
// its locks, stay), so it opens the file as any other process would.
int InChild(const std::function<int()>& child) {
  const pid_t pid = fork();
  if (pid == 0) {
    while (CurResFile() != 0) CloseResFile(CurResFile());
    // Leaves without returning into the test, so the child neither runs the remaining checks nor
    // removes the parent's folder.
    _exit(child());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // 100 stands for a child that did not exit normally, apart from the 0, 1 and 2 the children
  // return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(ResourceEditing, OneWriterAtATime) {
  const std::string path = At("edit.rsrc");
  const SInt16 ref = Open("edit.rsrc", fsRdWrPerm);
  ASSERT_GT(ref, 0);
  EXPECT_EQ(OpenResFilePath(path.c_str(), fsRdWrPerm), -1);
  EXPECT_EQ(ResError(), opWrErr);

  // Another process: no second writer; readers are welcome; "whatever is
  // allowed" reads.
  EXPECT_EQ(InChild([&] {
              const SInt16 r = OpenResFilePath(path.c_str(), fsRdWrPerm);
              return r == -1 && ResError() == opWrErr ? 0 : 1;
            }),
            0);
  EXPECT_EQ(InChild([&] {
              const SInt16 r = OpenResFilePath(path.c_str(), fsCurPerm);
              // The child reports by exit status, as its own expectations would not reach the
              // parent: 1 means it could not open the file, 2 that the edit was not refused with
              // wrPermErr.
              if (r <= 0) return 1;
              ChangedResource(Get1Resource('DATA', 128));
              return ResError() == wrPermErr ? 0 : 2;
            }),
            0);
  // The data fork of the same file is the same file: its writer is kept out too.
  FSSpec spec;
  ASSERT_EQ(FSPathMakeFSSpec(path, &spec), noErr);
  SInt16 dataRef = 0;
  EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &dataRef), opWrErr);

  // The lock follows the file through a write, and goes with the closing.
  ChangedResource(Get1Resource('DATA', 128));
  // The write puts a new file at the path, so the lock has to hold on that one for the next child
  // to be kept out.
  UpdateResFile(ref);
  EXPECT_EQ(InChild([&] { return OpenResFilePath(path.c_str(), fsRdWrPerm) == -1 ? 0 : 1; }), 0);
  Close(ref);
  EXPECT_EQ(InChild([&] { return OpenResFilePath(path.c_str(), fsRdWrPerm) > 0 ? 0 : 1; }), 0);
}

}  // namespace
