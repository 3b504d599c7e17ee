// What output devices read of their stimuli through the builder manager
// while they make them: attribute values with their sources, references
// turned into sources, appended lists, and the pools the lists come from;
// everything handed out comes back.
#include "OriginalTestSupport.h"
#include "script/values/ValuePools.h"

namespace {

// Plays an output device that reads its stimuli through the builder manager while a build waits
// for its answer. The fake device's handler notes what it reads in Seen(), and the test compares
// the notes after the build. Lists handed to the device come from small pools and have to be given
// back by the matching call; the global counters and the pools' used marks show whether that
// happened.
struct OriginalDeviceReadTest : OriginalTest {
  // Static, so that the handler can reach it without a capture. It outlives a test, which is why
  // the test clears it first.
  static std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
  }
  static void Note(const std::string& what) { Seen().push_back(what); }
  static std::string Value(Ptr values, SInt16 which) {
    const char* text = get_stim_value(values, which);
    // A position past the end gives a null pointer, from which a std::string must not be made.
    return text ? text : "<none>";
  }
};

TEST_F(OriginalDeviceReadTest, ADeviceReadsValuesSourcesAndReferencesAndGivesThemBack) {
  Seen().clear();
  Module(4).onMessage = [](SInt32 msg, void* data) {
    if (msg == 'Oall') {
      auto* p = static_cast<OAllocParams*>(data);
      char words[] = "Words";
      Ptr toks = nullptr;
      Ptr infos = nullptr;
      // One call fills two lists, the values and the sources they came from. They are released
      // separately below, each by the call for its kind.
      const SInt16 n = get_attribs_and_info(p->attribs, 0, words, &toks, &infos);
      Note(std::to_string(n) + " " + Value(toks, 0) + " " + Value(toks, 1) + " " + Value(toks, 2));
      // A null target starts a new list and returns it; the next call passes that list back to
      // extend it. Taking item 1 before item 0 gives "y x", so the order is that of the calls.
      Ptr picked = append_value_to_list(toks, 1, nullptr);
      picked = append_value_to_list(toks, 0, picked);
      Note(Value(picked, 0) + " " + Value(picked, 1));
      done_with_stim_values(picked);
      done_with_stim_values(toks);
      done_with_source_list(infos);

      char pics[] = "Pics";
      TokenValue* refs = nullptr;
      const SInt16 r = GetAttribRefList(reinterpret_cast<ZYMList>(p->attribs), 0, pics, &refs);
      ZYMList one = nullptr;
      char file[] = "File";
      char buffer[256] = "";
      // Index 1 is ^P2, whose File is "second". If either step fails, buffer stays empty and one
      // stays null, which the note and the release below allow for.
      if (r == 2 && ReferenceToSource(refs, 1, &one) == 1) get_attribs(reinterpret_cast<Ptr>(one), 0, file, buffer);
      Note(std::to_string(r) + " " + buffer);
      if (one) DoneWithInfoList(one);
      DoneWithRefList(refs);

      // Copies the first source into a list of the device's own, which must then be released like
      // the others.
      Ptr copy = append_source_to_list(p->attribs, 0, nullptr);
      get_attribs_source_name(copy, 0, buffer);
      Note(buffer);
      done_with_source_list(copy);
      char missing[] = "Missing";
      // Both reads must return 0: the first asks for an attribute that does not exist, the second
      // for stimulus 1 of an event that has just stimulus 0.
      Note(std::to_string(get_attribs(p->attribs, 0, missing, buffer)) + " " +
           std::to_string(get_attribs(p->attribs, 1, words, buffer)));
    }
    device_test::AnswerOutput(4, msg, data);
  };
  Open({"Exp:: S1.*\r Format: Original\r", "S1:: a\r Words: x y\r Pics: ^P1 ^P2\r", "P1::\r File: first\r",
        "P2::\r File: second\r"});
  ASSERT_TRUE(Prepare());
  // Looking the device up before the counters are read keeps anything the first lookup takes out
  // of the comparison.
  ASSERT_EQ(ODEVNameToRef("Text"), 0);
  const SInt16 chains = infoAllocCount;
  const SInt16 values = tvAlloc;
  ASSERT_EQ(Build(1), 1);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"2 x y <none>", "y x", "2 second", "S1", "0 0"}));
  EXPECT_EQ(infoAllocCount, chains) << "every source handed out came back";
  EXPECT_EQ(tvAlloc, values) << "the reference array was freed";
  // The counters cover chains and arrays; this covers the pooled lists, whose slots are marked as
  // used until they are given back.
  for (const auto& pool : {original::StimLists, original::InfoLists})
    for (SInt16 i = 0; i < original::kPooledLists; ++i) EXPECT_EQ(pool[i].used, 0);
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalDeviceReadTest, APoolHandsOutThreeListsThenFreshOnes) {
  Open({"Exp:: a\r Format: Original\r"});
  Hold();
  // One more than the three pool slots, so the last request has to be served from outside the
  // pool.
  ZYMList taken[4] = {};
  for (ZYMList& list : taken) list = reinterpret_cast<ZYMList>(append_value_to_list(nullptr, 0, nullptr));
  for (SInt16 i = 0; i < original::kPooledLists; ++i) {
    EXPECT_EQ(original::StimLists[i].used, 1);
    // Slots are filled from the front, so slot i holds the list of request i.
    EXPECT_EQ(original::StimLists[i].list, taken[i]);
  }
  EXPECT_NE(taken[3], nullptr);
  // The same call returns pooled and fresh lists, so a device need not know which kind it was
  // given.
  for (ZYMList list : taken) done_with_stim_values(reinterpret_cast<Ptr>(list));
  for (SInt16 i = 0; i < original::kPooledLists; ++i) EXPECT_EQ(original::StimLists[i].used, 0);
  ZYMList again = reinterpret_cast<ZYMList>(append_value_to_list(nullptr, 0, nullptr));
  EXPECT_EQ(again, taken[0]) << "the first free slot's list, kept";
  EXPECT_EQ(again->count, 0) << "emptied when it came back";
  done_with_stim_values(reinterpret_cast<Ptr>(again));
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalDeviceReadTest, TheDefaultsSourceIsTheExperimentEntry) {
  Open({"Exp:: a\r Format: Original\r Font: Geneva\r"});
  Hold();
  Ptr defaults = GetSourceForDefaults();
  ASSERT_NE(defaults, nullptr);
  char font[] = "Font";
  char buffer[256] = "";
  EXPECT_EQ(get_attribs(defaults, 0, font, buffer), 1);
  EXPECT_STREQ(buffer, "Geneva");
  const SInt16 chains = infoAllocCount;
  // The second call refills the same list. That the chain count stays level afterwards shows that
  // the first filling was released and not leaked.
  EXPECT_EQ(GetSourceForDefaults(), defaults) << "one list, made anew";
  done_with_source_list(defaults);
  EXPECT_EQ(infoAllocCount, chains) << "a device giving it back changes nothing";
  // The list stays readable after a device has given it back, since it belongs to the builder and
  // not to the device.
  EXPECT_EQ(get_attribs(defaults, 0, font, buffer), 1);
}

}  // namespace
