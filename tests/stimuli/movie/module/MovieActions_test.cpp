// "MovieDo": the name, compiling its words and what it refuses, and what
// each command does to a running movie; a tagged movie found again in the
// next trial; the movie of a condition's own event.
#include "MovieModuleTestSupport.h"

namespace {

// Compiles the words of a movie command into an array of cells, runs the cells against a movie and
// compares the movie's state or the reported message with what the command should give. SetUp
// allocates a movie tagged clip1 and places it in a trial; Compile turns words into cells and Do
// hands them to the module. The two share `count_`, which Compile sets and Do passes on, so the
// cells given to Do must come from the latest Compile. StartMovie has to run before commands that
// act on an open movie. The last test looks at conditions instead of actions.
class MovieDo : public MovieModuleTest {
 protected:
  void SetUp() override {
    MovieModuleTest::SetUp();
    Connect();
    FakeSource a;
    a.Set("MovieTag", {"clip1"}).Set("Repeat", {"3"});
    ref_ = AllocMovie(a);
    ASSERT_GE(ref_, 0) << LastText();
    // The movie's event has index 1, after Start at index 0. Compile and Do pass this 1, which is
    // why the messages name the event 'Clip'.
    Trial({{"Start", -1, 0}, {"Clip", type_, ref_}});
  }

  static SInt16 Param(const char* text) { return AddToZYMList(Experiment.ParamStrings, text, 0); }

  // The compiled action of these parameter strings; null when refused
  // (`refused_` tells a cancelled compile).
  Ptr* Compile(std::vector<const char*> words) {
    std::vector<SInt16> strings;
    for (const char* w : words) strings.push_back(Param(w));
    // Goes in as the number of words and comes back as the number of cells, so it is set anew for
    // each compile: PLAY clip1 goes in as 2 and returns as 3.
    count_ = static_cast<SInt16>(strings.size());
    Ptr* cells = nullptr;
    // `cells` stays null when the compile cancels the run and also when it quietly compiles
    // nothing; `refused_` tells the two apart.
    refused_ = !Completes(
        [&] { cells = GetODEVprocParams(kMovieModuleID, MOVIE_MSG_CODE, &count_, strings.data(), 1, 1); });
    return cells;
  }
  // Runs a compiled action as put up by the movie's event; false when it
  // cancelled the run.
  bool Do(Ptr* cells) {
    QORXActionParams ap{count_, cells, 0, 1, 1};
    return Completes([&] { SendQORXInGroup(kMovieModuleID, 0, 1, MOVIE_MSG_CODE, 0, &ap); });
  }
  bool Do(std::vector<const char*> words) {
    Ptr* cells = Compile(words);
    // False also covers words that did not compile, since null cells are not run.
    return cells && Do(cells);
  }

  void StartMovie() {
    ASSERT_TRUE(Load(ref_)) << LastText();
    Play(ref_);
    // One second into a movie of four, so the commands that follow find it moving, at a time near
    // 1000.
    Run(1000);
  }

  static SInt32 Long(const char* name) {
    const SInt16 at = var_name_to_index(name, EM_Variables);
    // Index 0 counts as not found. The value is read as an SInt32, so the variable must have been
    // made as LONGINT.
    return at > 0 ? *static_cast<SInt32*>(EM_Variables[at].value) : -1;
  }

  SInt32 ref_ = -1;
  SInt16 count_ = 0;
  bool refused_ = false;
};

TEST_F(MovieDo, TheNameResolvesInAnyCaseToTheModulesCode) {
  for (const char* name : {"MovieDo", "movieDO"}) {
    SInt32 ID = 0, code = 0;
    SInt16 enable = 0;
    EXPECT_EQ(FindODEVproc(name, &ID, &code, &enable), 1) << name;
    EXPECT_EQ(ID, kMovieModuleID);
    EXPECT_EQ(code, MOVIE_MSG_CODE);
  }
  // The name begins with MovieDo but is longer, so a comparison of the prefix alone would show
  // here. The code starts as 'XXXX' to prove that the refusal itself writes the 0.
  GetMsgCodeStruct other{const_cast<char*>("MovieDont"), 'XXXX'};
  EXPECT_EQ(Movie_GetMsgCodeProc(0, &other, kMovieModuleID), 0);
  EXPECT_EQ(other.msgCode, 0);
}

TEST_F(MovieDo, WrongWordsAreReportedWhileTheTrialIsBuilt) {
  // With `t` defined, t=Speed can fail for its field alone; nosuch=Time covers the missing
  // variable.
  make_variable(EM_Variables, "t", LONGINT, 0);
  const struct {
    std::vector<const char*> words;
    std::string text;
  } cases[] = {
      {{"Set", "clip1", "Volume=5"}, "[ACTION Trial 1 Event ' Clip'] Unknown movie command: Set"},
      {{"PLAY", "clip9"}, "[ACTION Trial 1 Event 'Clip'] Unknown movie tag for <PLAY>: clip9"},
      {{"SET", "clip1", "Speed=2"}, "[ACTION] Set - Unknown field: Speed"},
      {{"SET", "clip1", "Time=5"}, "[ACTION] Set - Error: Time=5"},
      {{"SET", "clip1", "junk"}, "[ACTION Trial 1 Event 'Clip'] Bad movie command on <SET>:\njunk"},
      {{"GET", "clip1", "t=Speed"}, "[ACTION] Get - Unknown field: Speed"},
      {{"GET", "clip1", "nosuch=Time"}, "[ACTION] Unknown variable: nosuch"},
      {{"PAUSE", "clip1", "h=5"}, "[ACTION] Pause - Error: h=5"},
      {{"PAUSE", "clip1", "Loop=ms:5"}, "[ACTION] Pause - Unknown argument: Loop"},
      {{"PAUSE", "clip1", "LoopRegion=5"}, "[ACTION] Pause - Error: LoopRegion=5"},
  };
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_EQ(Compile(c.words), nullptr) << c.text;
    EXPECT_TRUE(refused_) << c.text;
    ASSERT_EQ(messages.count(), 1u) << c.text;
    EXPECT_EQ(messages.last().header, "Movie warning");
    EXPECT_EQ(messages.last().icon, 2);
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
  }
  messages.clear();
  EXPECT_NE(Compile({"PLAY", "clip1"}), nullptr);
  EXPECT_EQ(count_, 3) << "tag, command, null";
  EXPECT_NE(Compile({"SET", "clip1", "Repeat=3 Selection_Start=s:1"}), nullptr);
  // Two assignments add four cells to the three of a plain command: 3 + 2 * 2 = 7.
  EXPECT_EQ(count_, 7);
  EXPECT_EQ(Compile({"PLAY"}), nullptr);
  EXPECT_FALSE(refused_) << "one parameter compiles nothing, silently";
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(MovieDo, SetChangesVolumeAndRateInTheMoviesDirection) {
  StartMovie();
  MMovieStr* m = Stim(ref_);
  // Rates are fixed-point numbers with 16 fraction bits: 65536 is normal speed and 131072 is 2.0.
  ASSERT_TRUE(Do({"SET", "clip1", "Volume=50 Rate=131072"}));
  EXPECT_EQ(GetMovieVolume(m->MvMovie), 100) << "50 on the scale of 100";
  EXPECT_EQ(GetMovieRate(m->MvMovie), 131072);
  const TimeValue before = m->slotTimeAfter;
  Run(100);
  EXPECT_NEAR(m->slotTimeAfter - before, 200, 2) << "twice the speed";
  // The rate has the wrong sign and the volume is above 100, yet the action succeeds without a
  // message and leaves both old values in place.
  ASSERT_TRUE(Do({"SET", "clip1", "Rate=-65536 Volume=101"})) << LastText();
  EXPECT_EQ(GetMovieRate(m->MvMovie), 131072) << "the other direction is ignored";
  EXPECT_EQ(GetMovieVolume(m->MvMovie), 100);
  ASSERT_TRUE(Do({"SET", "clip1", "Time=s:3"}));
  EXPECT_EQ(GetMovieTime(m->MvMovie, nullptr), 3000);
  ASSERT_TRUE(Do({"SET", "clip1", "Repeat=1"}));
  EXPECT_EQ(m->repeat, 3) << "compiled, but it changes nothing";
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(MovieDo, GetFillsTheVariables) {
  make_variable(EM_Variables, "t", LONGINT, 0);
  make_variable(EM_Variables, "n", LONGINT, 0);
  make_variable(EM_Variables, "v", LONGINT, 0);
  StartMovie();
  ASSERT_TRUE(Do({"GET", "clip1", "t=Time n=Counter v=Volume"}));
  EXPECT_EQ(Long("t"), GetMovieTime(Stim(ref_)->MvMovie, nullptr));
  EXPECT_GE(Long("t"), 990);
  // SetUp asked for three plays and the first is still under way, which the counter reports as 3.
  EXPECT_EQ(Long("n"), 3);
  EXPECT_EQ(Long("v"), 100) << "the movie's own volume";
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(MovieDo, PauseAndPlay) {
  StartMovie();
  MMovieStr* m = Stim(ref_);
  for (const char* text : {"", "NULL"}) {
    ASSERT_TRUE(Do({"PAUSE", "clip1", text})) << text;
    EXPECT_EQ(m->runningStatus, MOVIE_IS_STOPPED) << text;
    // Sets the movie going again, so that the next text also pauses a running one.
    ASSERT_TRUE(Do({"PLAY", "clip1"}));
    EXPECT_EQ(m->runningStatus, MOVIE_IS_RUNNING);
  }
  // The half second before the current time.
  ASSERT_TRUE(Do({"SET", "clip1", "Time=ms:2000"}));
  ASSERT_TRUE(Do({"PAUSE", "clip1", "LoopRegion=-ms:500"}));
  EXPECT_EQ(m->runningStatus, MOVIE_IS_LOOPING_ON_PAUSE);
  EXPECT_EQ(m->stime_run, 1500);
  EXPECT_EQ(m->etime_run, 2000);
  // Longer than two rounds of the 500 ms region; without the loop the movie would have reached
  // 3200.
  Run(1200);
  const TimeValue t = GetMovieTime(m->MvMovie, nullptr);
  EXPECT_GE(t, 1500);
  EXPECT_LE(t, 2000);
  ASSERT_TRUE(Do({"PLAY", "clip1"}));
  EXPECT_EQ(m->runningStatus, MOVIE_IS_RUNNING) << "play ends a looping pause";
  EXPECT_EQ(m->etime_run, 4000);
  // After the looping the current time is known only to lie between 1500 and 2000, so the length
  // of the new region is checked and not its ends.
  ASSERT_TRUE(Do({"PAUSE", "clip1", "LoopRegion=ms:500"}));
  EXPECT_EQ(m->etime_run - m->stime_run, 500);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(MovieDo, ATaggedMovieIsFoundInTheSecondTrial) {
  // Compiled once, before the trials, and run in both. The tag is looked up when the action runs,
  // so the cells outlive the closing and reopening of the movie.
  Ptr* cells = Compile({"PAUSE", "clip1"});
  ASSERT_NE(cells, nullptr);
  for (int trial = 0; trial < 2; ++trial) {
    TrialStartODEVs();
    StartMovie();
    ASSERT_TRUE(Do(cells)) << trial << ": " << LastText();
    EXPECT_EQ(Stim(ref_)->runningStatus, MOVIE_IS_STOPPED);
    Clear(ref_);
    UnloadODEVitem(ref_, type_);
    TrialEndODEVs();
  }
  // A tag no movie has when the action runs cancels the run.
  std::strcpy(Stim(ref_)->tag, "other");
  messages.clear();
  EXPECT_FALSE(Do(cells));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Movie Error");
  EXPECT_EQ(messages.last().text, "[ACTION Trial 1 Event 'Clip'] Movie tag 'clip1' unknown (during action exec)");
}

TEST_F(MovieDo, AConditionWithoutATagTakesTheMovieOfItsOwnEvent) {
  SInt32 mask = MakeIDEVMask("Done", nullptr, kMovieModuleID);
  char action = 0;
  AddIDEVMaskAction(mask, &action, 1, kMovieModuleID);
  // The mask serves as the index of its record in MovieMaskList.
  const tMovieMask* rec = static_cast<tMovieMask*>(GetFromList(movie_module::MovieMaskList, static_cast<SInt16>(mask)));
  EXPECT_EQ(rec->refTo, ref_);

  mask = MakeIDEVMask("Done THISMOVIE", nullptr, kMovieModuleID);
  messages.clear();
  // Event 0 is Start, which is not a movie event. Making the mask raises no error; the refusal
  // comes when the action ties the mask to an event.
  EXPECT_FALSE(Completes([&] { AddIDEVMaskAction(mask, &action, 0, kMovieModuleID); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Movie error on CONDITION set");
  EXPECT_EQ(messages.last().text, "Movie AUTO REFERENCING TAG used with wrong event type");
}

}  // namespace
