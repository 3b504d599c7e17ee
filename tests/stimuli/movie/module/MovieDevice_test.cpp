// The movie module as output device: its registration and connection,
// allocation from the event's attributes and what it refuses, loading,
// playing and clearing in the experiment window, and damaged files.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "MovieModuleTestSupport.h"
#include "platform/sound/output/HeadlessAudio.h"
#include "platform/sound/channels/MovieAudioSink.h"
#include "runtime/extensions/ExtensionRegistry.h"

namespace {

using movie_module_test::BareName;

// Drives the movie module from registration to disconnection and checks its records, the pixels in
// the experiment window, the sound played and the messages reported. A test connects the device,
// allocates a record from a file name and attributes, loads it, plays it, and advances the clock
// with Run. Clear then ends the playing and unloading closes the file, while the record and its
// tag stay for the next trial. The usual movie lasts four seconds, red at first and blue later, so
// the colour at its centre tells how far it has come. Refusals are read from `messages`, which is
// emptied before the step under test.
TEST_F(MovieModuleTest, TheRegistrationConnectsTheOutputAndInputDevice) {
  // Asked before Connect: the name is known from the registration alone.
  EXPECT_EQ(QORXNameToID("Movie"), kMovieModuleID);
  Connect();
  EXPECT_EQ(ODEVtypeToQORX(static_cast<SInt16>(type_)), kMovieModuleID);
  EXPECT_STREQ(GetODEVDuration(type_), "SELF_TERMINATE");
  EXPECT_EQ(ODEVHandlesOwnDuration(static_cast<SInt16>(type_)), 0);
  EXPECT_EQ(IDEVNameToRef("Movie"), kMovieModuleID) << "the input side is connected with the output side";
  EXPECT_NE(movie_module::MovieMaskList, nullptr);
  EXPECT_NE(ExperimentWindow.window, nullptr);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(MovieModuleTest, MainAnswersOnlyItsOwnMessages) {
  EXPECT_EQ(Movie_Main(kQORXInit, 2, nullptr, kMovieModuleID), 0) << "only version 1";
  // These are acknowledged with 1 although they come with a null data pointer.
  const SInt32 nothing[] = {kODEVFree, kODEVMakeStimRefNum, kODEVResume, kODEVSuspend, kODEVTrialEnd};
  for (SInt32 msg : nothing)
    EXPECT_EQ(Movie_Main(msg, 0, nullptr, kMovieModuleID), 1) << CodeText(msg);
  // An unknown code gets the same 0 as the disk messages the module does not support.
  const SInt32 refused[] = {kODEVQuickToDisk, kODEVQuickFromDisk, kODEVReadableToDisk, 'Junk'};
  for (SInt32 msg : refused)
    EXPECT_EQ(Movie_Main(msg, 0, nullptr, kMovieModuleID), 0) << CodeText(msg);

  // The output device's twelve rows, then the action's and the input
  // device's.
  InitializeStruct init{};
  ASSERT_EQ(Movie_Main(kQORXInit, 1, &init, kMovieModuleID), 1);
  CodeFuncPair* table = nullptr;
  ASSERT_EQ(Movie_Main(kQORXFunc, 0, &table, kMovieModuleID), 1);
  std::string codes;
  // A row with code 0 ends the table. The codes are joined in table order, so a moved row fails
  // the comparison just as a missing one does.
  for (const CodeFuncPair* row = table; row && row->msgCode; ++row) codes += CodeText(row->msgCode);
  // A code is four characters long, so "Ots " with its space is the twelfth row of the output
  // device.
  EXPECT_EQ(codes, "OplyOclrOallOconOdcnOiniOclsOlodOuldOsplOnsaOts SMSGPGPPMOVI" + std::string(kIDEVMessageCodes));
}

TEST_F(MovieModuleTest, AllocationReadsTheAttributesAndSharesEqualEvents) {
  Connect();
  FakeSource a;
  // Flags are words in one string and may be in lower case; other tests here write SCALE_X and
  // SCALE_Y.
  a.Set("Volume", {"40"}).Set("flags", {"scale_x play_from_disk"}).Set("MovieTag", {"clip1"});
  a.Set("Repeat", {"2"}).Set("MovieRate", {"131072"}).Set("FromTime", {"s:1"}).Set("ToTime", {"s:3"});
  const SInt32 ref = AllocMovie(a);
  ASSERT_GE(ref, 0) << LastText();
  const MMovieStr* m = Stim(ref);
  EXPECT_EQ(m->volume_user, 40);
  EXPECT_EQ(m->flags.preload, 0u);
  EXPECT_EQ(m->flags.scale_x, 1u);
  EXPECT_EQ(m->flags.scale_y, 0u);
  EXPECT_STREQ(m->tag, "clip1");
  EXPECT_EQ(m->repeat, 2);
  EXPECT_EQ(m->rate_user, 131072);
  // Times are kept in milliseconds, so s:1 becomes 1000 and s:3 becomes 3000.
  EXPECT_EQ(m->stime_user, 1000);
  EXPECT_EQ(m->etime_user, 3000);
  EXPECT_GE(m->stimPort, 0);

  // The same event again, tag and all, shares the record rather than
  // being refused for its tag.
  EXPECT_EQ(AllocMovie(a), ref);
  EXPECT_EQ(messages.count(), 0u) << LastText();
  // Without attributes: the movie's own volume, played once.
  const SInt32 plain = AllocMovie();
  ASSERT_GE(plain, 0);
  EXPECT_NE(plain, ref);
  // -1 stands for no volume given, which keeps it apart from a valid 0.
  EXPECT_EQ(Stim(plain)->volume_user, -1);
  EXPECT_EQ(Stim(plain)->repeat, 1);
  char text[kStimStringSize];
  // The reference number leads back to the file name it was allocated with.
  EXPECT_EQ(std::string(SplitStimRefNum(type_, ref, nullptr, text)), BareName(redBlue_));
}

TEST_F(MovieModuleTest, AllocationRefusesWhatIsWrongAndCancelsTheRun) {
  Connect();
  const std::string file = BareName(redBlue_);
  FakeSource tagged;
  tagged.Set("MovieTag", {"clip1"});
  // This movie holds the tag clip1 for the last case below. That case adds a volume of 10, because
  // an event equal to this one would share its record and not be refused.
  ASSERT_GE(AllocMovie(tagged), 0);

  const struct {
    std::vector<std::string> values;
    std::map<std::string, std::string> attribs;
    std::string text;
  } cases[] = {
      {{file, file}, {}, "A movie event has too many stimuli."},
      {{}, {}, "A movie event must have a stimulus."},
      {{"missing @ :nowhere:"}, {}, "Unable to find Movie file \"missing @ :nowhere:\"."},
      {{file}, {{"Volume", "101"}}, "Movie volumes must be a value between 0 and 100."},
      {{file}, {{"Volume", "-1"}}, "Movie volumes must be a value between 0 and 100."},
      {{file}, {{"Repeat", "0"}}, "Movie repeat = '0' error: must be >= -1 and != 0Movie () file: " + file},
      {{file}, {{"Repeat", "-2"}}, "Movie repeat = '-2' error: must be >= -1 and != 0Movie () file: " + file},
      {{file}, {{"MovieRate", "fast"}}, "Movie rate = 'fast' error\nMovie () file: " + file},
      {{file},
       {{"FromTime", "5"}},
       "Movie 'From time' specification [5] is not correct\nBad format time string\nMovie () file: " + file},
      {{file},
       {{"FromTime", "s:3"}, {"ToTime", "s:2"}},
       "Movie 'To time' specification [s:2] is not correct\nBad format time string or it must be 'empty' or greater "
       "than 3000 msecs\nMovie () file: " +
           file},
      {{file},
       {{"MovieTag", "abcdefghijklmnopqrstu"}},
       "Movie tag 'abcdefghijklmnopqrstu' exceeds 20 characters length\nMovie file: " + file},
      // Another stimulus may not take a used tag.
      {{file},
       {{"MovieTag", "clip1"}, {"Volume", "10"}},
       "Movie tag 'clip1' already assigned\nSolution: choose different or leave null\nMovie file: " + file},
  };
  for (const auto& c : cases) {
    FakeSource a;
    for (const auto& [k, v] : c.attribs) a.Set(k, {v});
    messages.clear();
    // A refusal shows in two ways: no record, and a single message whose default answer cancels
    // the run.
    EXPECT_EQ(Alloc(c.values, a), -1) << c.text;
    ASSERT_EQ(messages.count(), 1u) << c.text;
    EXPECT_EQ(messages.last().header, "Movie Error");
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
  }
  // Empty selection ends and "Repeat" -1 are taken.
  FakeSource open;
  open.Set("FromTime", {""}).Set("ToTime", {""}).Set("Repeat", {"-1"});
  messages.clear();
  const SInt32 ref = AllocMovie(open);
  ASSERT_GE(ref, 0) << LastText();
  // -1 is the one negative repeat that is accepted; -2 and 0 are refused above.
  EXPECT_EQ(Stim(ref)->repeat, -1);
  EXPECT_EQ(Stim(ref)->stime_user, 0);
}

TEST_F(MovieModuleTest, APlayedMovieShowsItsFramesCentredInItsPortAndIsErasedWhenCleared) {
  Connect();
  const SInt32 ref = AllocMovie();
  SInt32 dur = -7;  // self-terminating
  ASSERT_TRUE(Load(ref, &dur)) << LastText();
  // Loading replaces the -7 with the real length, so the caller's duration must be read after
  // Load.
  EXPECT_EQ(dur, 4000) << "a self-terminating event lasts the movie";
  MMovieStr* m = Stim(ref);
  TimeValue d = 0;
  // No end time was given, so the selection runs to the end of the movie.
  Movie_GetSelectionEnd(m, &d);
  EXPECT_EQ(d, 4000);
  const Rect port = StimPort(GetDefaultPort())->rect;
  EXPECT_EQ(m->MvBounds.right - m->MvBounds.left, 64);
  EXPECT_EQ(m->MvBounds.bottom - m->MvBounds.top, 48);
  // Half of the 64 by 48 box is 32 by 24, so its left edge plus 32 must meet the middle of the
  // port. In a port from 0 to 640 the box would start at 288, and 288 + 32 = 320.
  EXPECT_EQ(m->MvBounds.left + 32, port.left + (port.right - port.left) / 2);
  EXPECT_EQ(m->MvBounds.top + 24, port.top + (port.bottom - port.top) / 2);

  // A known start makes the later times exact: the onset is 5000, and clearing after runs of 1500
  // and 1000 happens at 7500.
  SetMillisecs(5000);
  Play(ref);
  EXPECT_EQ(onset_, 5000);
  Run(1500);
  EXPECT_EQ(CentreOf(m), kRed);
  Run(1000);
  EXPECT_EQ(CentreOf(m), kBlue);
  Clear(ref);
  EXPECT_EQ(cleared_, 7500);
  EXPECT_EQ(m->runningStatus, MOVIE_IS_FINISHED);
  // Clearing also takes the movie out of the queue that the poll works through. It was the only
  // one there, so the queue's head becomes null.
  EXPECT_EQ(m->qElem, nullptr);
  EXPECT_EQ(movie_module::QHead, nullptr);
  const RGBColor& back = ExperimentWindow.backColor;
  // Colour components have 16 bits and the pixel has 8 for each, so the upper byte is kept and
  // moved into place: a red of 0x8000 gives 0x80, then 0x800000.
  const uint32_t backPixel = (uint32_t{back.red} >> 8 << 16) | (uint32_t{back.green} >> 8 << 8) | (back.blue >> 8);
  EXPECT_EQ(CentreOf(m), backPixel) << "the box is erased";
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(MovieModuleTest, ScaleXSpansThePortsWidthAndRatesAndRepeatsFollowTheAttributes) {
  Connect();
  FakeSource wide;
  wide.Set("flags", {"SCALE_X"});
  const SInt32 scaled = AllocMovie(wide);
  ASSERT_TRUE(Load(scaled));
  const Rect port = StimPort(GetDefaultPort())->rect;
  // With SCALE_X the box takes both side edges of the port instead of being centred at its own
  // width of 64.
  EXPECT_EQ(Stim(scaled)->MvBounds.left, port.left);
  EXPECT_EQ(Stim(scaled)->MvBounds.right, port.right);

  // Rate and repeats are not compared: events that differ only in them
  // share a record, so each here differs in its volume too.
  FakeSource back;
  back.Set("MovieRate", {"-65536"}).Set("Volume", {"10"});
  const SInt32 backwards = AllocMovie(back);
  ASSERT_TRUE(Load(backwards));
  Play(backwards);
  // Short enough to be still near the end of the movie, where the picture is blue; a start at time
  // 0 would show red.
  Run(20);
  EXPECT_EQ(CentreOf(Stim(backwards)), kBlue) << "a negative rate starts at the end";
  Clear(backwards);

  FakeSource twice;
  twice.Set("Repeat", {"2"}).Set("Volume", {"20"});
  const SInt32 ref = AllocMovie(twice);
  ASSERT_TRUE(Load(ref));
  Play(ref);
  // One pass of 4000 ms and 100 ms of the second, so the picture is red again.
  Run(4100);
  EXPECT_EQ(Stim(ref)->runningStatus, MOVIE_IS_RUNNING) << "the second play";
  EXPECT_EQ(CentreOf(Stim(ref)), kRed);
  // 8100 ms in total, past the end of the second and last pass at 8000.
  Run(4000);
  EXPECT_EQ(Stim(ref)->runningStatus, MOVIE_IS_FINISHED);

  FakeSource thrice;
  thrice.Set("Repeat", {"3"}).Set("Volume", {"100"});
  const SInt32 three = AllocMovie(thrice);
  SInt32 dur = -7;
  ASSERT_TRUE(Load(three, &dur));
  // The duration covers the repeats: 3 * 4000.
  EXPECT_EQ(dur, 12000);
  Play(three);
  SInt16 volume = 0;
  Movie_GetVolume(Stim(three), &volume);
  // The volume read back is measured against 256: an attribute of 100 is stored as 200, and 200 *
  // 100 / 256 is 78.125, cut to 78.
  EXPECT_EQ(volume, 78);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(MovieModuleTest, DamagedFilesOpenNothingAndACutFilePlaysWhatItHas) {
  Connect();
  const std::vector<uint8_t> whole = movie_test::ReadBytes(redBlue_);
  // The damaged copy below takes the first 1000 bytes, so the source has to be clearly longer.
  ASSERT_GT(whole.size(), 2000u);
  const std::string dir = movie_test::FixtureFolder();
  // The process number in the names keeps test runs at the same time from overwriting each other's
  // files.
  const std::string head = "head_" + std::to_string(::getpid()) + ".mov";
  const std::string noise = "noise_" + std::to_string(::getpid()) + ".mov";
  const std::string cut = "cut_" + std::to_string(::getpid()) + ".mov";
  movie_test::WriteBytes(dir + "/" + head, std::vector<uint8_t>(whole.begin(), whole.begin() + 1000));
  std::vector<uint8_t> random(4000);
  // A fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (uint8_t& b : random) b = static_cast<uint8_t>(rng());
  movie_test::WriteBytes(dir + "/" + noise, random);
  // The index first, then the media, cut short.
  const std::string fast =
      movie_test::MakeMovie("fast.mov", std::string(movie_test::kRedBlue) + " -c:v qtrle -movflags +faststart");
  ASSERT_FALSE(fast.empty());
  std::vector<uint8_t> shortened = movie_test::ReadBytes(fast);
  // Multiplied before dividing, as 3 / 4 alone is 0 in integers. With the index in front, the loss
  // falls on the media at the end and the file can still be opened.
  shortened.resize(shortened.size() * 3 / 4);
  movie_test::WriteBytes(dir + "/" + cut, shortened);

  // A name that a media library would read as a list of files.
  movie_test::WriteBytes(dir + "/t.mov", whole);
  // t.mov exists, so the list name cannot fail merely because its parts are missing. It must be
  // refused as a name or fail to open.
  for (const std::string& name : {head, noise, std::string("concat:t.mov|t.mov")}) {
    SInt32 ref = Alloc({name});
    if (ref < 0) {  // a name that is no file at all is refused already
      EXPECT_NE(LastText().find("Unable to find Movie file"), std::string::npos) << name;
      continue;
    }
    messages.clear();
    EXPECT_FALSE(Load(ref)) << name;
    ASSERT_EQ(messages.count(), 1u) << name;
    EXPECT_EQ(messages.last().header, "Movie Error");
    EXPECT_EQ(messages.last().text, "Can't open movie file");
    EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
    // A failed load leaves the record in the list but with no movie attached.
    EXPECT_EQ(Stim(ref)->MvMovie, nullptr);
  }

  messages.clear();
  const SInt32 ref = Alloc({cut});
  ASSERT_GE(ref, 0);
  ASSERT_TRUE(Load(ref)) << LastText();
  Play(ref);
  Run(1000);
  EXPECT_EQ(CentreOf(Stim(ref)), kRed);
  // 4200 ms in all, past the full length of 4000: the missing media must not keep the movie from
  // finishing.
  Run(3200);
  EXPECT_EQ(Stim(ref)->runningStatus, MOVIE_IS_FINISHED);
  EXPECT_EQ(messages.count(), 0u) << LastText();
  for (const std::string& name : {head, noise, cut, std::string("t.mov")}) std::remove((dir + "/" + name).c_str());
}

// Trials share event records: a tagged movie closed at the end of one
// trial is found by its tag again in the next.
TEST_F(MovieModuleTest, UnloadingKeepsTheTagAndTheNextTrialReopensTheMovie) {
  Connect();
  FakeSource tagged;
  tagged.Set("MovieTag", {"clip1"});
  const SInt32 ref = AllocMovie(tagged);
  // The second round is the real test, since it loads a record whose movie the first round has
  // closed.
  for (int trial = 0; trial < 2; ++trial) {
    TrialStartODEVs();
    ASSERT_TRUE(Load(ref)) << trial;
    Play(ref);
    Run(100);
    Clear(ref);
    UnloadODEVitem(ref, type_);
    EXPECT_EQ(Stim(ref)->MvMovie, nullptr);
    EXPECT_STREQ(Stim(ref)->tag, "clip1");
    // The lookup goes by the record's tag and works while no movie is open.
    EXPECT_EQ(getMovieByTag(movie_module::movieStimList, "clip1"), ref);
    TrialEndODEVs();
  }
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

}  // namespace

namespace {

// The movie's "Volume" reaches the audio device: 50 is half of 100, and
// 100 is 200/256 of the track's own level.
TEST_F(MovieModuleTest, TheSoundTrackIsHeardAtTheMoviesVolume) {
  const std::string tone = movie_test::MakeMovie("tone440.mov",
                                                 "-f lavfi -i color=c=black:s=16x16:r=10:d=1 "
                                                 "-f lavfi -i sine=frequency=440:duration=1 "
                                                 "-c:v qtrle -c:a pcm_s16be -shortest");
  ASSERT_FALSE(tone.empty());
  Connect();
  std::map<int, float> peaks;
  for (int volume : {100, 50}) {
    // A new device for each volume, so that the samples collected below belong to this round
    // alone.
    audio_test::UseHeadlessAudio(44100);
    // The sink is set before the movie is loaded and removed after it is unloaded, so it is in
    // place for as long as the movie is open.
    SetMovieSoundSink(AudioMovieSoundSink());
    FakeSource a;
    a.Set("Volume", {std::to_string(volume)});
    const SInt32 ref = Alloc({BareName(tone)}, a);
    ASSERT_TRUE(Load(ref)) << LastText();
    Play(ref);
    for (int k = 0; k < 400; ++k) {
      audio_test::AdvanceAndRender(1000);
      // The movie is polled after each small step, so picture and sound advance together.
      PollIDEVs();
    }
    Clear(ref);
    UnloadODEVitem(ref, type_);
    SetMovieSoundSink(nullptr);
    // A volume seen for the first time starts with a peak of 0, because the map creates the
    // missing entry with that value.
    for (float s : audio_test::PlayedSamples()) peaks[volume] = std::max(peaks[volume], std::fabs(s));
  }
  // ffmpeg's sine is an eighth of full scale, a mono track shared by the
  // two channels at 1/sqrt(2) each.
  const float full = 0.125f / std::sqrt(2.0f);
  // `full` is about 0.0884, so volume 50 should peak near 0.0345 and volume 100 near 0.0691. The
  // tolerance is one hundredth of `full`, far less than the gap between them.
  EXPECT_NEAR(peaks[50], full * 100.0f / 256.0f, full * 0.01f);
  EXPECT_NEAR(peaks[100], full * 200.0f / 256.0f, full * 0.01f);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

}  // namespace

namespace {

TEST_F(MovieModuleTest, ANewStimulusTakesTheOldOnesPlaceVolumeAndFlagsButNotItsTag) {
  Connect();
  FakeSource a;
  // Repeat is 2 and a tag is set so that the values found in the new record, 1 and no tag, show
  // that these two were not taken over.
  a.Set("Volume", {"30"}).Set("flags", {"SCALE_Y"}).Set("MovieTag", {"clip1"}).Set("Repeat", {"2"});
  const SInt32 old = AllocMovie(a);
  ASSERT_GE(old, 0);
  const std::string other = movie_test::MakeMovie("green.mov", "-f lavfi -i color=c=green:s=32x32:r=10:d=1 -c:v qtrle");
  ASSERT_FALSE(other.empty());
  ZYMList content = InitZYMList(0, Cstring, 2);
  AddToZYMList(content, BareName(other).c_str(), 0);
  SInt32 fresh = -1;
  ASSERT_TRUE(Completes([&] { fresh = NewStimOldAttribs(type_, old, content); })) << LastText();
  ASSERT_GE(fresh, 0);
  EXPECT_NE(fresh, old);
  const MMovieStr* m = Stim(fresh);
  EXPECT_EQ(m->volume_user, 30);
  EXPECT_EQ(m->flags.scale_y, 1u);
  EXPECT_EQ(m->stimPort, Stim(old)->stimPort);
  // Two different movies may not hold the same tag, so the old one keeps it.
  EXPECT_STREQ(m->tag, "");
  EXPECT_EQ(m->repeat, 1);
  char text[kStimStringSize];
  EXPECT_EQ(std::string(SplitStimRefNum(type_, fresh, nullptr, text)), BareName(other));

  const struct {
    int texts;
    const char* message;
  } cases[] = {{2, "A movie event has too many stimuli."}, {0, "No movie specified for movie event."}};
  // The old stimulus is a good one throughout, so the number of names in the list alone causes the
  // refusal.
  for (const auto& c : cases) {
    ZYMList list = InitZYMList(0, Cstring, 2);
    for (int i = 0; i < c.texts; ++i) AddToZYMList(list, BareName(other).c_str(), 0);
    messages.clear();
    EXPECT_FALSE(Completes([&] { NewStimOldAttribs(type_, old, list); }));
    EXPECT_EQ(LastText(), c.message);
    // The test made the list and frees it itself, also after a call that cancelled the run.
    KillList(list);
  }
  KillList(content);
}

TEST_F(MovieModuleTest, SuspendingStopsThePlayingMoviesAndClosingClosesThem) {
  Connect();
  const SInt32 ref = AllocMovie();
  ASSERT_TRUE(Load(ref));
  Play(ref);
  Run(500);
  MMovieStr* m = Stim(ref);
  ISuspendProc();
  EXPECT_EQ(m->runningStatus, MOVIE_IS_STOPPED);
  // The time is taken after the stop and must be the same 300 ms later, although the clock and the
  // polls go on.
  const TimeValue at = GetMovieTime(m->MvMovie, nullptr);
  Run(300);
  EXPECT_EQ(GetMovieTime(m->MvMovie, nullptr), at);
  IResumeProc();
  EXPECT_EQ(m->runningStatus, MOVIE_IS_RUNNING);
  Run(300);
  EXPECT_GT(GetMovieTime(m->MvMovie, nullptr), at);

  // The movie is neither cleared nor unloaded first, so closing the device has to empty the queue
  // and close the movie by itself.
  CloseODEVs();
  EXPECT_EQ(movie_module::QHead, nullptr);
  // Read through `m` before DisconnectODEVs: closing keeps the records, while disconnecting
  // removes the list that holds them.
  EXPECT_EQ(m->MvMovie, nullptr) << "a queued movie is closed with the device";
  EXPECT_EQ(ExperimentWindow.window, nullptr);
  DisconnectODEVs();
  EXPECT_EQ(movie_module::movieStimList, nullptr);
  EXPECT_EQ(movie_module::strings, nullptr);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

}  // namespace
