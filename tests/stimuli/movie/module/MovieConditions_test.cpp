// The movie module as input device: condition texts and their errors, the
// "At" and "Done" conditions matched once per pass or finish, a tag
// allocated after its condition, and the poll's millisecond throttle.
#include "MovieModuleTestSupport.h"

namespace {

using movie_module_test::Matches;

class MovieConditions : public MovieModuleTest {
 protected:
  void SetUp() override {
    MovieModuleTest::SetUp();
    Connect();
  }

  // The mask of a condition; -1 when it cancelled the run.
  SInt32 Mask(const char* condition) {
    SInt32 mask = -1;
    if (!Completes([&] { mask = MakeIDEVMask(condition, nullptr, kMovieModuleID); })) return -1;
    return mask;
  }
  // A mask with one action; the action is its index in `actions_`.
  Ptr Watch(const char* condition) {
    const SInt32 mask = Mask(condition);
    EXPECT_GE(mask, 0) << condition << ": " << LastText();
    Ptr action = reinterpret_cast<Ptr>(&actions_[next_++]);
    AddIDEVMaskAction(mask, action, 1, kMovieModuleID);
    return action;
  }
  static int Count(Ptr action) {
    int n = 0;
    for (const auto& m : Matches()) n += m.action == action;
    return n;
  }
  // A tagged movie loaded and played.
  SInt32 Tagged(const char* tag, std::map<std::string, std::string> more = {}) {
    FakeSource a;
    a.Set("MovieTag", {tag});
    for (const auto& [k, v] : more) a.Set(k, {v});
    const SInt32 ref = AllocMovie(a);
    EXPECT_GE(ref, 0) << LastText();
    EXPECT_TRUE(Load(ref)) << LastText();
    return ref;
  }
  // `ms` of the clock in strides of `step`, polled after each.
  static void RunInSteps(int ms, int step) {
    for (int k = 0; k < ms; k += step) {
      clock_test::AdvanceMicroseconds(static_cast<UInt64>(step) * 1000);
      PollIDEVs();
    }
  }

  char actions_[16] = {};
  int next_ = 0;
};

TEST_F(MovieConditions, ConditionTextsThatAreWrongAreReported) {
  Tagged("clip1");
  const struct {
    std::string condition;
    std::string text;
  } cases[] = {
      {"At clip1", "Missing time data (movie tag 'clip1'): NULL"},
      {"At clip1 x:5", "Bad time data (movie tag 'clip1'): x:5"},
      {"Stop clip1", "Unknown condition type (movie tag 'clip1'): Stop"},
      {"Done abcdefghijklmnopqrstu", "Movie tag too long (max is 20 chars) to be a tag: 'abcdefghijklmnopqrstu'"},
      {std::string(300, 'x'), "NULL or too long condition string"},
      // The text shown is cut at 20 characters.
      {std::string(25, ' '), "Missing condition type:\n'" + std::string(20, ' ') + "...'"},
  };
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_EQ(Mask(c.condition.c_str()), -1) << c.condition;
    ASSERT_EQ(messages.count(), 1u) << c.condition;
    EXPECT_EQ(messages.last().header, "Movie condition error");
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
  }
}

TEST_F(MovieConditions, EqualConditionsShareAMaskAndAnActionIsAddedOnce) {
  Tagged("clip1");
  const SInt32 done = Mask("Done clip1");
  EXPECT_EQ(Mask("Done clip1"), done);
  EXPECT_NE(Mask("At clip1 s:1"), Mask("At clip1 s:2"));
  EXPECT_EQ(Mask("At clip1 s:2"), Mask("At clip1 ms:2000"));
  EXPECT_NE(Mask("Done"), Mask("Done THISMOVIE")) << "each movie of its own event";
  char action = 0;
  AddIDEVMaskAction(done, &action, 1, kMovieModuleID);
  messages.clear();
  EXPECT_FALSE(Completes([&] { AddIDEVMaskAction(done, &action, 1, kMovieModuleID); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Movie error");
  EXPECT_EQ(messages.last().text, "Failed to add action to a movie stimulus");
  DelIDEVMaskAction(done, &action, kMovieModuleID);
  EXPECT_TRUE(Completes([&] { AddIDEVMaskAction(done, &action, 1, kMovieModuleID); })) << "removed, it may come back";
}

TEST_F(MovieConditions, AtMatchesOncePerPassAlsoWhenTheStretchWrapsTheLoopPoint) {
  const SInt32 ref = Tagged("clip1", {{"Repeat", "-1"}});
  const Ptr at2 = Watch("At clip1 s:2");
  const Ptr at3 = Watch("At clip1 ms:3");
  Play(ref);
  // Strides of 7 ms: the stretch that wraps is (4001 .. 7).
  RunInSteps(4200, 7);
  EXPECT_EQ(Count(at2), 1);
  EXPECT_EQ(Count(at3), 2) << "at the start and again after the wrap";
  RunInSteps(4000, 7);
  EXPECT_EQ(Count(at2), 2);
  EXPECT_EQ(Count(at3), 3);
}

TEST_F(MovieConditions, DoneFiresOncePerFinishAndTheDurationIsWrittenOnce) {
  const SInt32 ref = Tagged("clip1");
  const Ptr done = Watch("Done clip1");
  SetMillisecs(0);
  PlayItem(type_, ref, &onset_, 0, &actual_);
  actual_ = 0;
  Run(4100);
  ASSERT_EQ(Count(done), 1);
  const SInt32 when = actual_;
  EXPECT_GE(when, 4000);
  EXPECT_LE(when, 4002);
  EXPECT_EQ(Matches().back().time, when);
  Run(500);
  EXPECT_EQ(Count(done), 1) << "a finished movie reports its finish once";
  EXPECT_EQ(actual_, when) << "the event's duration is not overwritten";

  // Played again, it finishes again.
  TrialStartODEVs();
  Play(ref);
  Run(4100);
  EXPECT_EQ(Count(done), 2);
}

// Processed twice a poll, the second step would see no time pass and no
// "At" would ever match.
TEST_F(MovieConditions, AMoviePlayedAgainWhileQueuedIsProcessedOnceAPoll) {
  const SInt32 ref = Tagged("clip1");
  const Ptr at = Watch("At clip1 s:1");
  Play(ref);
  Run(100);
  Play(ref);
  ASSERT_NE(movie_module::QHead, nullptr);
  EXPECT_EQ(movie_module::QHead->next, nullptr);
  Run(1100);
  EXPECT_EQ(Count(at), 1);
}

TEST_F(MovieConditions, AConditionOnATagNotYetAllocatedStartsToMatchOnceItIs) {
  const Ptr done = Watch("Done later");
  Run(5);
  const SInt32 ref = Tagged("later");
  Play(ref);
  Run(4100);
  EXPECT_EQ(Count(done), 1);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(MovieConditions, APollWithinAMillisecondOfTheLastDoesNothing) {
  const SInt32 ref = Tagged("clip1");
  Play(ref);
  Run(10);
  const TimeValue after = Stim(ref)->slotTimeAfter;
  clock_test::AdvanceMicroseconds(600);
  EXPECT_EQ(IPollProc(), 0);
  EXPECT_EQ(Stim(ref)->slotTimeAfter, after) << "the movie was not processed";
  clock_test::AdvanceMicroseconds(400);
  IPollProc();
  EXPECT_GT(Stim(ref)->slotTimeAfter, after);
}

}  // namespace
