// The shell's services as the run-time meets them: the current experiment's
// seed and dialog lists.
#include "ExperimentTestSupport.h"
#include "foundations/system/ExpRandom.h"
#include "platform/time/Clock.h"

namespace {

struct ShellServicesTest : ExperimentTest {};

// The first entry has a seed of its own and the second has none. Changing the current name is
// enough to make the next check read the other entry.
TEST_F(ShellServicesTest, TheSeedComesFromTheExperimentElseFromTheClock) {
  Script({"Exp1::\r RandomSeed: 1234\r", "Exp2::\r Trials: 3\r"}, "Exp1");
  CheckForRandomSeed();
  ASSERT_NE(scriptRandom, nullptr);
  EXPECT_EQ(ExpGetRandomSeed(scriptRandom), 1234);

  std::strcpy(currentExperimentName, "Exp2");
  // Moving the clock gives the second check a new tick count to use as its seed.
  clock_test::AdvanceTicks(77);
  CheckForRandomSeed();
  EXPECT_EQ(ExpGetRandomSeed(scriptRandom), static_cast<SInt32>(TickCount()));
  EXPECT_EQ(messages.count(), 0u) << "a missing seed attribute is no script error";
}

// A name without an entry leaves nothing to ask, so the caller gets the same 1 as for an accepted
// dialog.
TEST_F(ShellServicesTest, ADialogListOfNoEntryCountsAsAccepted) {
  Script({"Exp1::\r Trials: 3\r"}, "Exp1");
  EXPECT_EQ(DoDlogList("NoSuchList"), 1);
  EXPECT_EQ(DoDlogList("Exp1"), 1) << "the stand-in runner accepts";
}

}  // namespace
