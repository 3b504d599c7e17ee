// The reference codes: following an entry (".*", "@", "GetToks"), an
// attribute ("->"), delivering a reference ("^", ">>", "@+", this, owner)
// where references are accepted, and refusing one where text is wanted.
#include "script/values/evaluator/EvaluatorTestSupport.h"

#include "script/values/AttribLocation.h"
#include "script/values/ReferenceOperators.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(EvaluatorTest, FollowingAnEntryGivesItsValues) {
  Entry("A", "1 2 x");
  EXPECT_EQ(Values("A.* y"), (Strings{"1", "2", "x", "y"}));
  EXPECT_EQ(Values("@A"), (Strings{"1", "2", "x"}));
  EXPECT_EQ(Values("GetToks(A)"), (Strings{"1", "2", "x"}));
  EXPECT_EQ(Value("z A.*"), "z");
  // The index counts delivered values from 0, not the tokens of the expression: "A.*" supplies 0
  // to 2 and "y" would be 3, so index 2 falls inside the followed entry.
  char* third = GetATokWithInfoAndVersions(Entry("E2", "A.* y"), 2, nullptr, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_STREQ(third, "x");
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, ReferencesAreDeliveredWhereAccepted) {
  EntryRef* a = Entry("A", "1");
  // Three ways to deliver a reference: "^A" and "@+A" both lead to A, and "this" leads to the
  // entry being read.
  EntryRef* e = Entry("E", "^A @+A this");
  SInt16 n = 0;
  TokenValue* refs = GetRefsWithVersions(e, &n, nullptr);
  ASSERT_EQ(n, 3);
  for (SInt16 i = 0; i < n; i++) EXPECT_EQ(refs[i].flags, reference_tok_info) << i;
  // The comparison is by entry and not by EntryRef pointer, since several EntryRef records can
  // stand for one entry.
  EXPECT_EQ(refs[0].result.ref->entry, a->entry);
  EXPECT_EQ(refs[1].result.ref->entry, a->entry);
  EXPECT_EQ(refs[2].result.ref->entry, e->entry);
  FreeToks(refs, n);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, AReferenceWhereTextIsWantedIsRefused) {
  Entry("A", "1");
  // Values asks for text, so a delivered reference yields no value at all and sets DirAccess.
  EXPECT_EQ(Values("^A"), Strings{});
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(ConfigErr, DirAccess);
  messages.clear();
  // The mask suppresses the message but not the refusal; the list is still empty.
  flagMask[0] = kQuietCantReadValue;
  EXPECT_EQ(Values("^A"), Strings{});
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, OwnerOfAnEntryWithoutOneIsReported) {
  EntryRef* e = Entry("E", "1");
  EXPECT_EQ(MakeOwnerRef(e), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("no owner"), std::string::npos) << messages.last().text;
  // This reference stands for the same entry but is given e as its owner, and MakeOwnerRef must
  // return that very pointer, not a copy.
  EntryRef* child = MakeEntryRef(e->entry, kSelfRef, e, REG_REFERENCE);
  EXPECT_EQ(MakeOwnerRef(child), e);
}

TEST_F(EvaluatorTest, TokenTypeToReferenceResolvesEveryKindOfToken) {
  EntryRef* a = Entry("A", "1");
  EntryRef* e = Entry("E", "A this @+A ^A");
  for (SInt16 i = 0; i < 4; i++) {
    SInt16 num = 0;
    // Tokens and types are parallel arrays, so both are read at the same index. Only index 1,
    // "this", resolves to E; the plain name, "@+A" and "^A" all resolve to A.
    EntryRef* r = TokenTypeToReference(e->entry->tokens[i], e->entry->types[i], e, &num);
    ASSERT_NE(r, nullptr) << i;
    EXPECT_EQ(r->entry, i == 1 ? e->entry : a->entry) << i;
  }
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace

namespace {

TEST_F(EvaluatorTest, AttributesAreFollowedOrDelivered) {
  // The carriage return ends the entry's value line, and the line after it defines the attribute
  // Color.
  EntryRef* a = Entry("A", "1\rColor: red blue");
  EXPECT_EQ(Values("A->Color"), (Strings{"red", "blue"}));
  // Where "->" gives the attribute's values, ">>" delivers a reference to the attribute itself.
  EntryRef* e = Entry("E", "A>>Color");
  EntryRef* attr = GetAReferenceWithInfoAndVersions(e, 0, nullptr, nullptr);
  ASSERT_NE(attr, nullptr);
  // The attribute list must exist before its first element is read. Color is the only attribute,
  // so it sits at index 0.
  ASSERT_NE(a->entry->attribs, nullptr);
  EXPECT_EQ(attr->entry, a->entry->attribs[0]);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, AMissingAttributeIsReportedUnlessMasked) {
  Entry("A", "1\rColor: red");
  // A has Color but no Size, so the read gives nothing, and the message has to name the attribute
  // that was looked for.
  EXPECT_EQ(Values("A->Size"), Strings{});
  EXPECT_EQ(ConfigErr, AttribNotFound);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("Size"), std::string::npos) << messages.last().text;
  messages.clear();
  // As with other masks, only the message goes away; the values stay empty.
  flagMask[0] = kQuietAttribNotFound;
  EXPECT_EQ(Values("A->Size"), Strings{});
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace

namespace {

TEST_F(EvaluatorTest, ALabelInACarriedFunctionTakesTheCarriersValue) {
  // A backquote in front of a name marks a label, and the bare name uses it again. The first label
  // takes the carrier's first value and the second its second, so x is 10 and y is 20, and "`x `y
  // y x" reads as 10 20 20 10.
  EntryRef* function = Entry("F", "`x `y y x");
  EntryRef* args = Entry("Args", "10 20");
  EntryRef* call = MakeEntryRef(args->entry, kSelfRef, nullptr, INLINE_REFERENCE);
  EntryRef* carried = DuplicateReference(function, call);
  carried->b.carried = 1;
  // The carrier holds the arguments and points to the function it carries. It also takes over the
  // function's labels bit, so both records say that labels are in play.
  call->special.inline_entry.carry = carried;
  call->b.labels = static_cast<UInt16>(call->b.labels | carried->b.labels);
  ASSERT_EQ(carried->b.labels, 1);
  EXPECT_EQ(ValuesOf(call), (Strings{"10", "20", "20", "10"}));
  // Index 2 is the bare "y", so reading a single value must resolve the label just as reading the
  // whole list does.
  char* third = GetATokWithInfoAndVersions(call, 2, nullptr, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_STREQ(third, "20");
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, ALabelIsFoundInAnOwner) {
  EntryRef* owner = Entry("F", "`x 5");
  // G uses x without defining it. Its owner F does define it, with the value 5, so the search has
  // to go up to the owner.
  EntryRef* inner = MakeEntryRef(Entry("G", "x")->entry, kSelfRef, owner, REG_REFERENCE);
  // The labels bit is set by hand because this reference is built directly from the entry.
  inner->b.labels = 1;
  EXPECT_EQ(ValuesOf(inner), (Strings{"5"}));
}

}  // namespace

namespace {

TEST_F(EvaluatorTest, OwnerAndThisInAnAttributeGiveItsEntry) {
  // The attribute holds two reference tokens, and both must lead to A: "owner" because the
  // attribute belongs to A.
  EntryRef* a = Entry("A", "1\rUp: owner this");
  EntryRef* up = LocateAttrib(a, "Up");
  ASSERT_NE(up, nullptr);
  SInt16 n = 0;
  TokenValue* refs = GetRefsWithVersions(up, &n, nullptr);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(refs[0].result.ref->entry, a->entry);
  // An attribute's "this" is the entry it was reached through.
  EXPECT_EQ(refs[1].result.ref->entry, a->entry);
  FreeToks(refs, n);
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
