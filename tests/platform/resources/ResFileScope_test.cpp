// The current-file guard: the caller's file comes back however the scope ends.
#include <stdexcept>

#include "ResourceTestSupport.h"
#include "platform/resources/ResFileScope.h"

namespace {

// Two files hold 'TEST' 1 with different contents, so the bytes a one-file lookup returns tell
// which file is current.
struct ResFileScopeTest : ResourceFolder {
  SInt16 older = 0, newer = 0;

  void SetUp() override {
    ResourceFolder::SetUp();
    MakeFile("scope-older.rsrc", {{'TEST', 1, BytesOf("older"), nullptr}});
    MakeFile("scope-newer.rsrc", {{'TEST', 1, BytesOf("newer"), nullptr}});
    // Opening makes a file current, so the order of these two lines leaves newer as the caller's
    // file.
    older = Open("scope-older.rsrc", fsRdPerm);
    newer = Open("scope-newer.rsrc", fsRdPerm);
    ASSERT_GT(older, 0);
    ASSERT_GT(newer, 0);
  }
};

// Reads the older file's resource, leaving early or throwing on the way out.
enum class Exit { normal, early, thrown };

// Makes older current through the guard and leaves by one of three ways. The bytes are held in a
// vector, so they remain valid after the guard has switched back.
std::vector<uint8_t> ReadOlder(SInt16 older, Exit exit) {
  ResFileScope files(older);
  std::vector<uint8_t> bytes = HandleBytes(Get1Resource('TEST', 1));
  if (exit == Exit::early) return bytes;
  if (exit == Exit::thrown) throw std::runtime_error("cancelled");
  bytes.push_back('!');
  return bytes;
}

TEST_F(ResFileScopeTest, CallersFileComesBackOnEveryExit) {
  for (Exit exit : {Exit::normal, Exit::early, Exit::thrown}) {
    SCOPED_TRACE(static_cast<int>(exit));
    // Checked at the start of each turn too, so that a file left current by one exit is not blamed
    // on the next.
    ASSERT_EQ(CurResFile(), newer);
    try {
      EXPECT_EQ(ReadOlder(older, exit).front(), 'o');
      // Reached only when ReadOlder returned; in the thrown case that would mean the exception
      // never came.
      EXPECT_NE(exit, Exit::thrown);
    } catch (const std::runtime_error&) {
      EXPECT_EQ(exit, Exit::thrown);
    }
    EXPECT_EQ(CurResFile(), newer);
    EXPECT_EQ(HandleBytes(Get1Resource('TEST', 1)), BytesOf("newer"));
  }
}

TEST_F(ResFileScopeTest, PlainScopeUndoesAnyChangeMadeInside) {
  {
    // Without an argument the guard only remembers the current file and switches nothing.
    ResFileScope files;
    EXPECT_EQ(CurResFile(), newer);
    EXPECT_EQ(files.saved(), newer);
    // Changed behind the guard's back: the end of the scope must restore the saved file, whoever
    // made the change.
    UseResFile(older);
    ASSERT_EQ(CurResFile(), older);
  }
  EXPECT_EQ(CurResFile(), newer);
}

}  // namespace
