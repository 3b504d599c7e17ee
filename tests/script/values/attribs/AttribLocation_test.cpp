// Attribute location: paths, '@' ancestors in array order, cycles of
// ancestors, carried entries, the inheritance search, attributes made and
// deleted in memory, and the reference relations.
#include "script/values/AttribLocation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/ScriptTestSupport.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryStrings.h"
#include "script/read/ScriptFiles.h"
#include "script/values/ValuePools.h"

namespace {

// Entries and attributes built as the parser leaves them, without text.
struct AttribTest : ScriptTest {
  void SetUp() override {
    ScriptTest::SetUp();
    InitConfigRefs();
    InitMiscZones();
  }
  void TearDown() override {
    PurgeAllRefs();
    CloseMiscZones();
  }

  // Builds two parallel arrays of n + 1 slots, where type 0 with a null token ends the list, so {}
  // still gives readable arrays with just the end in them. Arrays already on the entry are not
  // freed here; a caller that replaces tokens frees the old pair first, as `Ancestors` does.
  static void SetTokens(EntryType* e, const std::vector<std::pair<char*, SInt16>>& tokens) {
    auto n = static_cast<SInt32>(tokens.size());
    e->types = static_cast<SInt16*>(ExpMalloc((n + 1) * static_cast<SInt32>(sizeof(SInt16))));
    e->tokens = static_cast<char**>(ExpMalloc((n + 1) * static_cast<SInt32>(sizeof(char*))));
    for (SInt32 i = 0; i < n; i++) {
      e->tokens[i] = tokens[i].first;
      e->types[i] = tokens[i].second;
    }
    e->types[n] = 0;
    e->tokens[n] = nullptr;
  }
  // Keeps `attribs` a null-terminated array by copying it into a larger one: with two attributes
  // already present, four slots are made for the two, the new one and the final null. The old
  // array is freed, so a pointer to `owner->attribs` taken earlier must not be used afterwards.
  static void Append(EntryType* owner, EntryType* attrib) {
    SInt32 n = 0;
    if (owner->attribs)
      while (owner->attribs[n]) n++;
    auto** grown = static_cast<EntryType**>(ExpMalloc((n + 2) * static_cast<SInt32>(sizeof(EntryType*))));
    for (SInt32 i = 0; i < n; i++) grown[i] = owner->attribs[i];
    grown[n] = attrib;
    grown[n + 1] = nullptr;
    if (owner->attribs) ExpFree(owner->attribs);
    owner->attribs = grown;
    attrib->owner = owner;
  }
  // A top-level entry that is not in the script text.
  static EntryType* Entry(const char* name) {
    EntryType* e = EntryAlloc(name);
    e->line = -1;
    SetTokens(e, {});
    // An entry without attributes gets an array holding just the null, not a null array, so tests
    // can read `attribs[0]` straight away.
    e->attribs = static_cast<EntryType**>(ExpMalloc(sizeof(EntryType*)));
    e->attribs[0] = nullptr;
    return e;
  }
  // An attribute as read from the text (`line` 0).
  static EntryType* Attr(EntryType* owner, const char* name, SInt16 line = 0) {
    EntryType* a = EntryAlloc(name);
    a->line = line;
    SetTokens(a, {});
    Append(owner, a);
    return a;
  }
  // An '@' attribute whose tokens hold the given references directly; a
  // null stands for a token that names no entry.
  static EntryType* Ancestors(EntryType* owner, const std::vector<EntryRef*>& refs, const char* name = "@base") {
    EntryType* a = Attr(owner, name);
    std::vector<std::pair<char*, SInt16>> tokens;
    // The token slot carries a pointer to a reference instead of text, and the type tLitDirect
    // says so. A null reference still gets this non-zero type, so it is a token in the middle of
    // the list and not the list's end.
    for (EntryRef* r : refs) tokens.push_back({reinterpret_cast<char*>(r), tLitDirect});
    // `Attr` has already given the attribute an empty pair of arrays, which `SetTokens` would
    // overwrite without freeing.
    ExpFree(a->types);
    ExpFree(a->tokens);
    SetTokens(a, tokens);
    return a;
  }
  static EntryRef* Ref(EntryType* e) { return MakeEntryRef(e, kSelfRef, nullptr, REG_REFERENCE); }
  // Reduces a lookup to the entry it reached, with null for a miss, so that hits and misses can
  // both be compared with an expected entry.
  static EntryType* Found(EntryRef* ref, const char* keyword) {
    EntryRef* r = LocateAttrib(ref, keyword);
    return r ? r->entry : nullptr;
  }
};

TEST_F(AttribTest, PathsWalkOneStepAtATime) {
  EntryType* e = Entry("E");
  EntryType* a = Attr(e, "A");
  EntryType* b = Attr(a, "B");
  EntryType* c = Attr(b, "C");
  EntryType* rate = Attr(e, "Rate");
  Attr(e, "");  // only the empty step reaches it
  EntryRef* ref = Ref(e);

  struct Case {
    const char* keyword;
    EntryType* expected;
  };
  // Letter case is ignored, and an empty last step or a "::" step stays where the path is, so
  // "A>>" and "A>>::" both give A. A step looks only at the attributes of the entry reached so
  // far: "B" alone misses, because B lies inside A.
  const Case cases[] = {
      {"A>>B>>C", c}, {"a>>b>>c", c}, {"A>>", a},      {"::>>Rate", rate}, {"Rate", rate},
      {"A>>::", a},   {"A>>X", nullptr}, {"X>>B", nullptr}, {"B", nullptr},   {"A>>B>>C>>D", nullptr},
  };
  for (const auto& c0 : cases) {
    std::string keyword = c0.keyword;
    EXPECT_EQ(Found(ref, keyword.c_str()), c0.expected) << c0.keyword;
    EXPECT_EQ(keyword, c0.keyword) << "the keyword text is left as it was";
  }
  EXPECT_EQ(LocateAttrib(ref, "::"), ref) << "the step :: is the reference itself";
  EXPECT_EQ(Found(ref, ">>A"), nullptr) << ">>A looks for A inside an attribute of the empty name";
  // The first empty step finds the attribute with the empty name, third in the array after A and
  // Rate, and the empty last step stays there.
  EXPECT_EQ(Found(ref, ">>"), e->attribs[2]);
  EXPECT_EQ(LocateAttrib(nullptr, "A"), nullptr);

  std::string longPath = "A";
  // Each ">>::" stays on A, so the path has 200000 steps without going deeper into the entry. A
  // lookup that used a stack frame for each step would need as many frames.
  for (int i = 0; i < 200000; i++) longPath += ">>::";
  EXPECT_EQ(Found(ref, (longPath + ">>B>>C").c_str()), c) << "a long path needs no deep stack";

  EntryRef* found = LocateAttrib(ref, "A>>B");
  ASSERT_NE(found, nullptr);
  // `This` stays the reference the lookup started from, however deep the path goes, while `owner`
  // is the attribute one step up: for "A>>B" they are E and A.
  EXPECT_EQ(found->This, ref) << "a found attribute evaluates 'this' as its entry";
  ASSERT_NE(found->owner, nullptr);
  EXPECT_EQ(found->owner->entry, a);
  EXPECT_EQ(found->keep, 0) << "lookups hand out references nobody holds";
}

TEST_F(AttribTest, AncestorsCompeteWithOwnAttributesInArrayOrder) {
  EntryType* base = Entry("Base");
  EntryType* baseRate = Attr(base, "Rate");
  EntryType* baseOnly = Attr(base, "Onset");

  // The search takes the array as it stands and goes into an ancestor when it meets the '@'
  // attribute. In E1, @base is at index 0, so Base's Rate wins over E1's own Rate at index 1. E2
  // has them the other way round, and its own Rate wins.
  EntryType* first = Entry("E1");  // @base, then Rate
  Ancestors(first, {Ref(base)});
  Attr(first, "Rate");
  EXPECT_EQ(Found(Ref(first), "Rate"), baseRate);

  EntryType* second = Entry("E2");  // Rate, then @base
  EntryType* ownRate = Attr(second, "Rate");
  Ancestors(second, {Ref(base)});
  EXPECT_EQ(Found(Ref(second), "Rate"), ownRate);
  EXPECT_EQ(Found(Ref(second), "Onset"), baseOnly);

  // The ancestor's attribute is reached through the '@' attribute.
  EntryRef* inherited = LocateAttrib(Ref(second), "Onset");
  ASSERT_NE(inherited, nullptr);
  // The owner is the entry that really holds the attribute, Base, and not E2, from which the
  // lookup began.
  EXPECT_EQ(inherited->owner->entry, base);
}

TEST_F(AttribTest, AncestorsAreSearchedDepthFirstInTokenOrderUntilATokenNamesNoEntry) {
  EntryType* grand = Entry("Grand");
  EntryType* deep = Attr(grand, "Rate");
  EntryType* parent = Entry("Parent");
  Ancestors(parent, {Ref(grand)});
  EntryType* other = Entry("Other");
  EntryType* otherRate = Attr(other, "Rate");
  EntryType* later = Entry("Later");
  EntryType* laterOnly = Attr(later, "Only");

  EntryType* e = Entry("E");
  // Parent has no Rate itself, only Grand as its ancestor. The order is therefore Parent, Grand,
  // Other, and Grand's Rate is met before the one in Other.
  Ancestors(e, {Ref(parent), Ref(other)});
  EXPECT_EQ(Found(Ref(e), "Rate"), deep) << "the first ancestor's own ancestors come before the second";

  EntryType* broken = Entry("Broken");
  Ancestors(broken, {nullptr, Ref(other), Ref(later)});
  EXPECT_EQ(Found(Ref(broken), "Rate"), nullptr) << "a first token naming no entry gives no ancestors";

  EntryType* cut = Entry("Cut");
  // The null in the middle ends the ancestors but keeps those before it: Other is searched and
  // gives Rate, while Later, the sole holder of Only, is never reached.
  Ancestors(cut, {Ref(other), nullptr, Ref(later)});
  EXPECT_EQ(Found(Ref(cut), "Rate"), otherRate);
  EXPECT_EQ(Found(Ref(cut), "Only"), nullptr) << "tokens after one naming no entry are not used";
  (void)laterOnly;
}

TEST_F(AttribTest, AncestorCyclesEndAsNotFound) {
  EntryType* a = Entry("A");
  EntryType* b = Entry("B");
  EntryType* c = Entry("C");
  Ancestors(a, {Ref(b)});
  Ancestors(b, {Ref(c)});
  Ancestors(c, {Ref(a)});
  EntryType* bRate = Attr(b, "Rate");
  EntryType* self = Entry("Self");
  Ancestors(self, {Ref(self)});

  EXPECT_EQ(Found(Ref(a), "Missing"), nullptr);
  EXPECT_EQ(Found(Ref(self), "Missing"), nullptr);
  // From C the search goes to A and then B, whose @base comes before its Rate and leads back to C.
  // That repeated entry must count as a miss for its branch only, so that the search returns to B
  // and goes on to Rate. Ending the whole lookup there would lose it.
  EXPECT_EQ(Found(Ref(c), "Rate"), bRate) << "a name in the cycle is still found";
  EXPECT_EQ(messages.count(), 0u);
  // The search state is clean afterwards: the same lookups answer alike.
  EXPECT_EQ(Found(Ref(a), "Rate"), bRate);
}

TEST_F(AttribTest, LongAncestorChainsAreCutOffRatherThanExhaustingTheStack) {
  // Makes entries N0, N1 and so on, each with the next as its ancestor, and puts Rate on the last
  // one only. A lookup from N0 has to follow length - 1 links to find it.
  auto chain = [&](int length) {
    std::vector<EntryType*> entries;
    for (int i = 0; i < length; i++) entries.push_back(Entry(("N" + std::to_string(i)).c_str()));
    for (int i = 0; i + 1 < length; i++) Ancestors(entries[i], {Ref(entries[i + 1])});
    EntryType* end = Attr(entries.back(), "Rate");
    return std::make_pair(entries.front(), end);
  };
  auto [shortStart, shortEnd] = chain(100);
  EXPECT_EQ(Found(Ref(shortStart), "Rate"), shortEnd);
  // The chain goes 50 entries past the limit, so the test checks that a cut-off happens and gives
  // a plain miss, without fixing the exact depth. The chain of 100 above must stay within the
  // limit.
  auto [longStart, longEnd] = chain(kMaxAncestorDepth + 50);
  EXPECT_EQ(Found(Ref(longStart), "Rate"), nullptr);
  (void)longEnd;
}

TEST_F(AttribTest, CarriedEntriesContinueTheLookupAndTheIndexedCount) {
  EntryType* carriedEntry = Entry("Carried");
  EntryType* carriedRate = Attr(carriedEntry, "Rate");
  EntryType* carriedOnset = Attr(carriedEntry, "Onset");
  EntryType* own = Entry("Inline");
  EntryType* ownRate = Attr(own, "Rate");
  EntryRef* carried = Ref(carriedEntry);
  EntryRef* inl = MakeEntryRef(own, kSelfRef, nullptr, INLINE_REFERENCE);
  // The carried reference is a second place to look once the inline entry's own attributes have
  // missed. Both entries have a Rate, so the order shows, but only the carried one has Onset.
  inl->special.inline_entry.carry = carried;

  EXPECT_EQ(Found(inl, "Rate"), ownRate) << "the entry's own attributes come first";
  EXPECT_EQ(Found(inl, "Onset"), carriedOnset);
  EntryRef* onset = LocateAttrib(inl, "Onset");
  EXPECT_EQ(onset->owner, carried) << "found through the carried reference";

  struct Case {
    SInt16 which;
    EntryType* expected;
  };
  // The index runs through the own attributes first and then through the carried ones, without
  // dropping equal names: Inline's Rate is 0, the carried Rate is 1 and the carried Onset is 2. An
  // index past the end or below zero gives null.
  const Case cases[] = {{0, ownRate}, {1, carriedRate}, {2, carriedOnset}, {3, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    EntryRef* r = LocateIndexedAttrib(inl, c.which);
    EXPECT_EQ(r ? r->entry : nullptr, c.expected) << c.which;
  }
}

TEST_F(AttribTest, TheInheritanceSearchSkipsMarkedAttributesAndWalksJoins) {
  EntryType* inner = Entry("Inner");
  EntryType* marked = Attr(inner, "Rate", -1);
  EntryType* outer = Entry("Outer");
  EntryType* outerRate = Attr(outer, "Rate");
  EntryType* other = Entry("Other");
  EntryType* otherOnset = Attr(other, "Onset");

  // A leaf holds a reference, the next record and a positive count. The records live on the test's
  // stack, and innerLeaf comes first, so Inner is searched before Outer.
  InheritRec outerLeaf{Ref(outer), nullptr, 1};
  InheritRec innerLeaf{Ref(inner), &outerLeaf, 1};
  EXPECT_EQ(Found(Ref(inner), "Rate"), marked) << "a plain lookup sees the marked attribute";
  // Inner's Rate has the mark -1, so this search passes over it and goes on to the next leaf,
  // where Outer's Rate is found. `AttribHierFlag` has to be 0 again after a hit as well as after a
  // miss, or the mode would leak into plain lookups.
  EntryRef* hit = LocateAttribFromInherit(&innerLeaf, "Rate");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->entry, outerRate);
  EXPECT_EQ(AttribHierFlag, 0);

  // A join stands for its first subtree, then its second.
  InheritRec otherLeaf{Ref(other), nullptr, 1};
  // The count -1 makes the record a join: its reference slot then holds a pointer to the first
  // subtree, hence the cast, and its next pointer leads to the second. Code that walks these
  // records must test the count before using the slot as a reference.
  InheritRec join{reinterpret_cast<EntryRef*>(&otherLeaf), &innerLeaf, -1};
  hit = LocateAttribFromInherit(&join, "Onset");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->entry, otherOnset);
  EXPECT_EQ(LocateAttribFromInherit(&join, "Missing"), nullptr);
  EXPECT_EQ(AttribHierFlag, 0);

  // The actual location is taken from the second subtree when there is one, here innerLeaf, and
  // from the first only when the second is null. This is the opposite of the attribute search,
  // which begins with the first subtree.
  EXPECT_EQ(GetActualLocationFromInherit(&join), innerLeaf.ref);
  InheritRec emptyJoin{reinterpret_cast<EntryRef*>(&otherLeaf), nullptr, -1};
  EXPECT_EQ(GetActualLocationFromInherit(&emptyJoin), otherLeaf.ref);
  TokInfo info{0, &innerLeaf, nullptr};
  EXPECT_EQ(GetActualLocation(&info), innerLeaf.ref);
  EXPECT_EQ(GetActualLocation(nullptr), nullptr);
}

TEST_F(AttribTest, AddedAttributesGoAtTheEndWithTheirWholeName) {
  EntryType* e = Entry("E");
  EntryType* a = Attr(e, "A");
  EntryRef* ref = Ref(e);
  SInt16 general = scriptGeneralVersion;
  // Cleared first, so that the value 1 checked below can only come from the addition.
  configDirty = 0;

  EntryRef* added = AddAttribType(ref, "Rate", 1);
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(e->attribs[0], a);
  ASSERT_EQ(e->attribs[1], added->entry);
  EXPECT_EQ(e->attribs[2], nullptr);
  // The last argument of `AddAttribType` becomes the `line` mark of the new attribute.
  EXPECT_EQ(added->entry->line, 1);
  EXPECT_EQ(added->entry->owner, e);
  EXPECT_EQ(added->entry->version[2], 1);
  EXPECT_EQ(added->entry->types[0], 0);
  EXPECT_EQ(added->owner, ref);
  EXPECT_NE(scriptGeneralVersion, general);
  EXPECT_EQ(configDirty, 1);

  // Adding below an attribute raises the versions up to the top entry.
  char topTree = e->version[2];
  char aOwn = a->version[0];
  // The addition changes version[0] of A, the entry that gains the attribute, and version[2] of E
  // above it. A change anywhere below a top entry can thus be noticed from that entry alone.
  ASSERT_NE(AddAttribType(LocateAttrib(ref, "A"), "Sub", 1), nullptr);
  EXPECT_NE(e->version[2], topTree);
  EXPECT_NE(a->version[0], aOwn);
  EXPECT_EQ(Found(ref, "A>>Sub"), a->attribs[0]);

  EntryRef* path = AddAttribType(ref, "X>>Y", 1);
  ASSERT_NE(path, nullptr);
  // A lookup does split at ">>", so looking up "X>>Y" would search for an attribute X first and
  // would not reach this one.
  EXPECT_STREQ(path->entry->name, "X>>Y") << "no path splitting when creating";

  // "::" stands for the reference itself and cannot name a new attribute, so the call reports one
  // message and returns null. Index 3 is still the end of the array after A, Rate and X>>Y.
  EXPECT_EQ(AddAttribType(ref, "::", 1), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(e->attribs[3], nullptr) << "nothing was added for ::";
}

// Creation happens only when the whole search, ancestors included, has missed, and then on the
// entry itself. Rate therefore adds nothing to E, while Onset is added once and found again as
// "onset", which leaves E with just @base and Onset.
TEST_F(AttribTest, LocateOrCreateFindsBeforeItCreates) {
  EntryType* base = Entry("Base");
  EntryType* baseRate = Attr(base, "Rate");
  EntryType* e = Entry("E");
  Ancestors(e, {Ref(base)});
  EntryRef* ref = Ref(e);

  EXPECT_EQ(LocateOrCreateAttrib(ref, "Rate")->entry, baseRate) << "an ancestor's attribute counts as found";
  EntryRef* made = LocateOrCreateAttrib(ref, "Onset");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->entry->owner, e);
  EXPECT_EQ(LocateOrCreateAttrib(ref, "onset")->entry, made->entry) << "made once";
  EXPECT_EQ(e->attribs[2], nullptr);
}

TEST_F(AttribTest, AnAttributeAddedToAnInlineCopyGoesToItsSource) {
  EntryType* source = Entry("Source");
  Attr(source, "A");
  auto copyOf = [&](EntryType* src) {
    auto* inl = static_cast<InlineEntryType*>(ExpMalloc(sizeof(InlineEntryType)));
    std::memset(inl, 0, sizeof *inl);
    // The copy shares the source's attribute array instead of having its own, and takes over
    // version[0]. An addition to the source changes that version, which leaves the copy's number
    // behind.
    inl->entry.attribs = src->attribs;
    inl->entry.version[0] = src->version[0];
    inl->keep = 1;
    EntryRef* r = MakeEntryRef(&inl->entry, kSelfRef, nullptr, INLINE_REFERENCE);
    r->dispose = 1;
    GiveInlineSource(r, src);
    return r;
  };
  EntryRef* copy = copyOf(source);
  EntryRef* otherCopy = copyOf(source);

  EntryRef* added = AddAttribType(copy, "Rate", 1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->entry->owner, source);
  EXPECT_EQ(source->attribs[1], added->entry);
  EXPECT_EQ(copy->entry->attribs, source->attribs) << "the copy shares the new array at once";
  // This lookup has to come before the check of the array below, since it is what brings the
  // second copy up to date; the addition went through the first copy only.
  EXPECT_EQ(Found(otherCopy, "Rate"), added->entry) << "another copy takes it on validation";
  EXPECT_EQ(otherCopy->entry->attribs, source->attribs);
  // Two copies of one source count as the same entry, but a copy and a direct reference to the
  // source do not.
  EXPECT_EQ(ReferenceSameEntry(copy, otherCopy), 1);
  EXPECT_EQ(ReferenceSameEntry(copy, Ref(source)), 0);
}

TEST_F(AttribTest, KillingDeletesWhatTheLookupFinds) {
  EntryType* base = Entry("Base");
  Attr(base, "Rate");
  EntryType* e = Entry("E");
  Ancestors(e, {Ref(base)});
  EntryType* onset = Attr(e, "Onset");
  Attr(onset, "Sub");
  EntryType* last = Attr(e, "Last");
  EntryRef* ref = Ref(e);
  configDirty = 0;

  // E has no Rate of its own, so the lookup lands on Base's, and that is the one deleted. Every
  // other entry with Base as its ancestor would lose it too.
  KillAttribType(ref, "Rate");
  EXPECT_EQ(base->attribs[0], nullptr) << "the ancestor lost its attribute";
  EXPECT_EQ(Found(ref, "Rate"), nullptr);
  EXPECT_EQ(configDirty, 1);

  char onsetOwn = onset->version[0];
  char top = e->version[2];
  KillAttribType(ref, "Onset>>Sub");
  EXPECT_EQ(onset->attribs[0], nullptr);
  EXPECT_NE(onset->version[0], onsetOwn);
  EXPECT_NE(e->version[2], top) << "the top entry counts the change";

  KillAttribType(ref, "Onset");
  // E held @base, Onset and Last; without Onset, Last moves from index 2 to 1 and the final null
  // follows it.
  ASSERT_EQ(e->attribs[1], last) << "the gap closes";
  EXPECT_EQ(e->attribs[2], nullptr);
  KillAttribType(ref, "Missing");
  KillAttribType(ref, "::");  // a top entry has no owner to lose it from
  EXPECT_EQ(e->attribs[1], last);
  EXPECT_EQ(messages.count(), 0u) << "a missing attribute is silent";

  EntryType* stray = Entry("Stray");
  // Stray was never appended to E, so the call must leave E's array as it is.
  DeleteAttribEntry(e, stray);
  EXPECT_EQ(e->attribs[1], last) << "an attribute of another entry is left alone";
}

// The rewrites of entry texts asked for, with the mark the deleted
// attribute carried at that moment.
std::vector<std::pair<EntryType*, SInt16>> rewrites;
EntryType* rewriteWatched = nullptr;
// Stands in for the text rewriting hook. The watched attribute's mark is read during the call,
// because the deletion goes on to remove the attribute once the hook returns.
void RecordRewrite(EntryType* top, SInt16) {
  rewrites.push_back({top, rewriteWatched ? rewriteWatched->line : SInt16{0}});
}

TEST_F(AttribTest, DeletingAnAttributeOfTheTextRewritesTheTextAtOnce) {
  EntryType* e = Entry("E");
  EntryType* a = Attr(e, "A");
  EntryType* fromText = Attr(a, "Sub", 0);
  EntryType* inMemory = Attr(e, "Made", 1);
  // Both this attribute and the one marked 3 have a positive `line`, so the mark alone cannot tell
  // whether there is text to rewrite. This flag makes the difference.
  inMemory->flags.o.unwritten = 1;  // as `AddAttribType` makes it
  // Read behind an inheritance-on comment: a positive mark, but in the text.
  EntryType* marked = Attr(e, "Marked", 3);
  EntryRef* ref = Ref(e);
  rewrites.clear();
  EntryStringsCorrectEntry = &RecordRewrite;

  rewriteWatched = inMemory;
  KillAttribType(ref, "Made");
  EXPECT_TRUE(rewrites.empty()) << "an attribute made in memory has no text";

  rewriteWatched = fromText;
  KillAttribType(ref, "A>>Sub");
  // The hook is a global, so it is taken out before the ASSERT, which leaves the test on failure
  // and would otherwise let later tests call it.
  EntryStringsCorrectEntry = nullptr;
  ASSERT_EQ(rewrites.size(), 1u);
  EXPECT_EQ(rewrites[0].first, e) << "the top entry's text is rewritten";
  EXPECT_EQ(rewrites[0].second, -3) << "the attribute is marked as leaving while the text is rewritten";
  EXPECT_EQ(a->attribs[0], nullptr);

  rewrites.clear();
  EntryStringsCorrectEntry = &RecordRewrite;
  rewriteWatched = marked;
  KillAttribType(ref, "Marked");
  EntryStringsCorrectEntry = nullptr;
  ASSERT_EQ(rewrites.size(), 1u) << "a positive mark read from the text still has text";
  EXPECT_EQ(rewrites[0].second, -3);
}

TEST_F(AttribTest, ForProcLookupsReportMissesUnlessMasked) {
  EntryType* e = Entry("E");
  Attr(e, "Rate");
  EntryRef* ref = Ref(e);
  EXPECT_NE(LocateAttribForProc(ref, "Rate"), nullptr);
  EXPECT_EQ(ConfigErr, 0);

  EXPECT_EQ(LocateAttribForProc(ref, "Onset"), nullptr);
  EXPECT_EQ(ConfigErr, AttribNotFound);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(GetAttribTok(ref, "Onset", 0), nullptr);
  EXPECT_EQ(messages.count(), 2u);

  // The mask silences only the message. Clearing the error first shows that a masked miss still
  // sets `ConfigErr`, so callers can rely on it either way.
  ConfigErr = 0;
  flagMask[0] |= kQuietAttribNotFound;
  EXPECT_EQ(LocateAttribForProc(ref, "Onset"), nullptr);
  flagMask[0] &= static_cast<unsigned char>(~kQuietAttribNotFound);
  EXPECT_EQ(ConfigErr, AttribNotFound);
  EXPECT_EQ(messages.count(), 2u);
}

TEST_F(AttribTest, AMissedAttributeStillLeavesAMarkerForItsEntry) {
  EntryType* e = Entry("E");
  EntryRef* ref = Ref(e);
  VersionMarker* vm = nullptr;
  flagMask[0] |= kQuietAttribNotFound;
  // The read gives no value, yet the marker has to record that E was consulted. Without it, a
  // result based on the miss would look current even after Rate had been added.
  EXPECT_EQ(GetAttribTokWithVersions(ref, "Rate", 0, &vm), nullptr);
  flagMask[0] &= static_cast<unsigned char>(~kQuietAttribNotFound);
  ASSERT_NE(vm, nullptr);
  EXPECT_EQ(vm->ref, ref);
  EXPECT_EQ(SameVersions(vm), 1);
  ASSERT_NE(AddAttribType(ref, "Rate", 1), nullptr);
  EXPECT_EQ(SameVersions(vm), 0) << "adding the attribute later shows in the marker";
  ReleaseVersionMarkers(&vm);
}

TEST_F(AttribTest, ReferenceRelations) {
  EntryType* e = Entry("E");
  EntryType* a = Attr(e, "A");
  Attr(a, "B");
  EntryRef* ref = Ref(e);
  EntryRef* b = LocateAttrib(ref, "A>>B");
  ASSERT_NE(b, nullptr);

  EntryRef* owner = GetOwnerForReference(b);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->entry, a);
  // The owner comes back as a reference standing on its own: its 'this' is itself and it has no
  // owner, although A lies inside E. A reference found by a path keeps the starting entry as its
  // 'this' instead.
  EXPECT_EQ(owner->This, owner);
  EXPECT_EQ(owner->owner, nullptr);
  EXPECT_EQ(GetOwnerForReference(ref), nullptr);
  EXPECT_EQ(GetThisForReference(b), ref);

  // The list reference is made with b as its This, but the answer goes one step further, to b's
  // own This, which is the reference to E.
  EntryRef* list = MakeEntryRef(e, b, nullptr, LIST_REFERENCE);
  EXPECT_EQ(GetThisForReference(list), ref) << "a list reference answers the This of what it views";

  EXPECT_EQ(ReferenceSameEntry(owner, LocateAttrib(ref, "A")), 1);
  EXPECT_EQ(ReferenceSameEntry(owner, ref), 0);
  EXPECT_EQ(ReferenceSameEntry(owner, nullptr), 0);

  // An invalid reference has no relations unless validation is off.
  b->b.valid = 0;
  EXPECT_EQ(GetOwnerForReference(b), nullptr);
  EXPECT_EQ(ConfigErr, InvalidRef);
  size_t reported = messages.count();
  referencesMayBeInvalid = 1;
  EntryRef* unchecked = GetOwnerForReference(b);
  // Switched back before the ASSERT, so that a failure there cannot leave validation off for the
  // tests that follow.
  referencesMayBeInvalid = 0;
  ASSERT_NE(unchecked, nullptr);
  EXPECT_EQ(unchecked->entry, a);
  EXPECT_EQ(messages.count(), reported);
  EXPECT_EQ(LocateAttrib(b, "C"), nullptr);
}

}  // namespace
