// The save dialog's checks of a typed name: names that cannot be stored,
// a folder in the way, no permission, a full disk, and names it takes.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "NavigationTestSupport.h"
#include "platform/files/VolumeSpace.h"
#include "platform/navigation/SaveNameCheck.h"

namespace {

class SaveNameCheckTest : public NavigationTest {
 protected:
  void TearDown() override {
    volume_space_test::SetFreeBytes(std::nullopt);
    ::chmod(At("home/locked").c_str(), 0755);
    NavigationTest::TearDown();
  }
  SaveNameVerdict Check(const std::string& folder, const std::string& name) const {
    return CheckSaveName(vol_, FolderID(folder), name);
  }
  // The refusal as an ordinary user sees it: the superuser may write
  // anywhere, so a child that has become nobody asks instead.
  std::string RefusalAsUser(const std::string& folder, const std::string& name) const {
    if (::geteuid() != 0) return Check(folder, name).refusal;
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      std::string refusal = "(could not become nobody)";
      if (::setgid(65534) == 0 && ::setuid(65534) == 0) refusal = Check(folder, name).refusal;
      (void)!::write(fds[1], refusal.data(), refusal.size());
      ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
  }
};

TEST_F(SaveNameCheckTest, RefusesNamesThatCannotBeStoredAndSaysWhy) {
  Dir("home/Data");
  const struct {
    std::string name;
    const char* says;  // a part of the refusal
  } cases[] = {
      {"", "Type a name"},
      {"Run:1", "colon"},
      {"a/b", "slash"},
      {".", "keeps for itself"},
      {"..", "keeps for itself"},
      {std::string(256, 'x'), "too long"},
      {std::string(200, '\x8A'), "too long"},  // 200 characters, 400 bytes on disk
      {"Data", "folder named \xD2" "Data\xD3"},
      {"data", "folder named \xD2" "Data\xD3"},  // names on disk match ignoring case
  };
  for (const auto& c : cases) {
    const SaveNameVerdict v = Check("home", c.name);
    EXPECT_NE(v.refusal.find(c.says), std::string::npos) << c.name << ": " << v.refusal;
  }
}

TEST_F(SaveNameCheckTest, RefusesWhereItCannotWriteAndTakesTheRest) {
  File("home/old.txt");
  const SaveNameVerdict fresh = Check("home", "new.txt");
  EXPECT_EQ(fresh.refusal, "");
  EXPECT_FALSE(fresh.exists);
  EXPECT_EQ(PathOf(fresh.file), At("home/new.txt"));
  const SaveNameVerdict old = Check("home", "OLD.TXT");
  EXPECT_EQ(old.refusal, "");
  EXPECT_TRUE(old.exists);
  EXPECT_EQ(PStringToString(old.file.name), "old.txt") << "the name as it is on disk";

  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);  // so the ordinary user reaches it
  Dir("home/locked");
  File("home/locked/kept.txt");
  ASSERT_EQ(::chmod(At("home/locked/kept.txt").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(At("home/locked").c_str(), 0555), 0);
  EXPECT_NE(RefusalAsUser("home/locked", "new.txt").find("permission to save in \xD2locked\xD3"), std::string::npos);
  EXPECT_NE(RefusalAsUser("home/locked", "kept.txt").find("permission to change \xD2kept.txt\xD3"), std::string::npos);

  volume_space_test::SetFreeBytes(kSaveLeastFreeBytes - 1);
  EXPECT_NE(Check("home", "new.txt").refusal.find("is full"), std::string::npos);
  volume_space_test::SetFreeBytes(kSaveLeastFreeBytes);
  EXPECT_EQ(Check("home", "new.txt").refusal, "");
}

}  // namespace
