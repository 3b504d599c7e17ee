// User attribute lists against the application's own catalogue: reading
// definitions, the list edits, copy and paste through '!att', and undo and
// redo of the edits.
#include <cstring>
#include <string>

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/memory/MemoryLayer.h"
#include "platform/clipboard/Scrap.h"
#include "script/edit/editing/EditFixture.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/read/ChangeRecording.h"

namespace {

using edit_test::Strings;

// Checks user attribute lists: tokens in which semicolons separate the definitions, each a name
// with an optional type and type attribute. Most edits are run on Obj>>Fields and checked by
// comparing the joined tokens, so misplaced separators fail as well as wrong names. The catalogue
// is read before each test and forgotten afterwards, because types are looked up in it. The scrap
// is emptied too, since copy and paste hand their data over through it.
class AttribListTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    edit_test::EditTest::SetUp();
    ReadAvailableQorExtensions();
    ReadDesignerConfiguration();
    // Messages reported while the catalogue was read are dropped here, so the tests count only
    // those of their own calls.
    seen().clear();
    ZeroScrap();
  }
  void TearDown() override {
    ForgetDesignerConfiguration();
    edit_test::EditTest::TearDown();
  }
  // The list "Obj>>Fields" holding `tokens`.
  void List(const std::string& tokens) { OpenLines({"Obj:: 1", "\tFields: " + tokens}); }
  // Tokens are joined with one blank, so a quoted token that contains a blank looks like two. The
  // undo test therefore checks such a token by its index.
  static std::string Joined(const std::string& path) {
    std::string out;
    for (const std::string& t : Values(path)) out += (out.empty() ? "" : " ") + t;
    return out;
  }
  // The comparison is exact in case, and -1 means not found. Looking types up by name keeps the
  // tests independent of their order in the catalogue.
  static short Index(TypeDesc* types, short count, const char* name) {
    for (short i = 0; i < count; i++)
      if (std::strcmp(types[i].name, name) == 0) return i;
    return -1;
  }
};

TEST_F(AttribListTest, DefinitionsReadWithTheirTypesAndDefaults) {
  // The blank stretch after Color and the closing semicolon define nothing, so the count is 4.
  List("Dur Text Duration ; Color ; ; Pos Event Onset ; X Pict Nothing ;");
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(Ref("Obj>>Fields"), nullptr, &count, nullptr);
  ASSERT_EQ(count, 4);
  const short text = Index(sbOdevs, sbOdevCount, "Text");
  ASSERT_GE(text, 0);
  EXPECT_STREQ(defs[0].name, "Dur");
  // A type index has meaning only together with this table pointer: Dur points into sbOdevs, while
  // Pos below points to eventAttribTypes.
  EXPECT_EQ(defs[0].types, sbOdevs);
  EXPECT_EQ(defs[0].type, text);
  ASSERT_NE(defs[0].desc, nullptr);
  EXPECT_STREQ(defs[0].desc->cprompt, "Duration");
  EXPECT_EQ(defs[0].pos, -1);
  // Color takes the default type and type attribute.
  EXPECT_EQ(defs[1].types, sbOdevs);
  EXPECT_STREQ(defs[1].types[defs[1].type].name, BuilderString(_str_DEFAULT_TYPE));
  ASSERT_NE(defs[1].desc, nullptr);
  EXPECT_STREQ(defs[1].desc->cprompt, BuilderString(_str_DEFAULT_ATTRIB));
  EXPECT_EQ(defs[2].types, &eventAttribTypes) << "a set named by the builder's word for events";
  ASSERT_NE(defs[2].desc, nullptr);
  EXPECT_STREQ(defs[2].desc->attrib, "Onset");
  // The definition stays in the list without any message, so users of the array must test desc for
  // null before reading through it.
  EXPECT_EQ(defs[3].tattrib, -1) << "a prompt the type does not have";
  EXPECT_EQ(defs[3].desc, nullptr);
  EXPECT_TRUE(seen().empty());
  // The array belongs to the caller, and one Free releases it.
  Free(defs);

  // With a name given, the entry is the owner of the list. A missing list also sets the count,
  // which was 4, to 0.
  EXPECT_EQ(ReadDefinedAttribsList(Ref("Obj"), "Nothing", &count, nullptr), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(AttribListTest, AListMadeLaterIsNoticed) {
  OpenLines({"Obj:: 1", "\tEmpty:"});
  short count = 0;
  VersionMarker* vm = nullptr;
  // Both reads return null but still leave a marker, one for a list that does not exist and one
  // for a list without tokens.
  EXPECT_EQ(ReadDefinedAttribsList(Ref("Obj"), "FactorAttribs", &count, &vm), nullptr);
  VersionMarker* vmEmpty = nullptr;
  EXPECT_EQ(ReadDefinedAttribsList(Ref("Obj>>Empty"), nullptr, &count, &vmEmpty), nullptr);
  ASSERT_NE(vm, nullptr);
  ASSERT_NE(vmEmpty, nullptr);
  EXPECT_TRUE(SameVersions(vm));
  AddObjAttributeType(Ref("Obj"), "FactorAttribs", "Dur", "Text", "Duration");
  EXPECT_FALSE(SameVersions(vm));
  AddObjAttributeType(Ref("Obj>>Empty"), nullptr, "Dur", nullptr, nullptr);
  EXPECT_FALSE(SameVersions(vmEmpty));
  // The list made by name is found under BuilderData>>Obj and not under Obj itself, so the first
  // marker has to notice a change there.
  EXPECT_EQ(Joined("BuilderData>>Obj>>FactorAttribs"), "Dur Text Duration");
  ReleaseVersionMarkers(&vm);
  ReleaseVersionMarkers(&vmEmpty);
}

TEST_F(AttribListTest, ExtraTokensAreReportedOnceAndCancelUnwinds) {
  // A definition uses at most three tokens. The surplus ones are passed over up to the semicolon,
  // so Col is still read as the second definition.
  List("Dur Text Duration more still ; Col");
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(Ref("Obj>>Fields"), nullptr, &count, nullptr);
  ASSERT_EQ(count, 2);
  ASSERT_NE(defs[0].desc, nullptr);
  EXPECT_STREQ(defs[0].desc->cprompt, "Duration");
  EXPECT_STREQ(defs[1].name, "Col");
  Free(defs);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].icon, 2);
  EXPECT_NE(seen()[0].text.find("Fields"), std::string::npos) << seen()[0].text;

  answer() = MSG_CANCEL;
  void (*saved)() = DoCancelProc;
  // The cancel procedure is global. It is exchanged so that a cancelled message unwinds to
  // Sheltered, and must be put back before the test ends.
  DoCancelProc = DoCancelStack;
  bool finished = false;
  EXPECT_FALSE(Sheltered([&] {
    Free(ReadDefinedAttribsList(Ref("Obj>>Fields"), nullptr, &count, nullptr));
    // This runs only if the reader returns normally, so a flag that stays false proves that the
    // cancel left the function early.
    finished = true;
  }));
  DoCancelProc = saved;
  EXPECT_FALSE(finished);
}

TEST_F(AttribListTest, AddingPutsOneSeparatorBetweenDefinitions) {
  // A semicolon already at the end is reused, so "Dur" and "Dur ;" give the same list, and an
  // empty list gets no separator.
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "New Misc Text"},
      {"Dur", "Dur ; New Misc Text"},
      {"Dur ;", "Dur ; New Misc Text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    List(c.before);
    AddObjAttributeType(Ref("Obj>>Fields"), nullptr, "New", "Misc", "Text");
    EXPECT_EQ(Joined("Obj>>Fields"), c.after);
  }
}

TEST_F(AttribListTest, ChangingRenamesAndRetypes) {
  // Names match in any case, as dur finds Dur. The new definition replaces everything up to the
  // next separator, so a single Dur grows to three tokens and Dur Text Duration is replaced whole.
  // A name that is not in the list changes nothing.
  const struct {
    const char* before;
    const char* name;
    const char* after;
  } cases[] = {
      {"Dur Text Duration ; Col", "dur", "Len Misc Number ; Col"},
      {"Col ; Dur", "Dur", "Col ; Len Misc Number"},
      {"Dur ; Col Text", "Col", "Dur ; Len Misc Number"},
      {"Dur ; Col", "Nope", "Dur ; Col"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    List(c.before);
    ChangeObjAttributeType(Ref("Obj>>Fields"), nullptr, c.name, "Len", "Misc", "Number");
    EXPECT_EQ(Joined("Obj>>Fields"), c.after);
  }
}

TEST_F(AttribListTest, DeletingSwappingAndMovingDefinitions) {
  // Positions count definitions from 0, not tokens. A delete takes one separator along, the one
  // after the definition: without Pos the list is "Dur ; Col", but without the last, Col, the
  // semicolon before it remains. Positions past the end leave the list alone.
  const struct {
    const char* op;
    short a, b;
    const char* after;
    const char* removed;
  } cases[] = {
      {"delete", 1, 0, "Dur ; Col", "Pos"},
      {"delete", 2, 0, "Dur ; Pos ;", "Col"},
      {"delete", 0, 0, "Pos ; Col", "Dur"},
      {"delete", 3, 0, "Dur ; Pos ; Col", ""},
      {"swap", 0, 2, "Col ; Pos ; Dur", ""},
      {"swap", 2, 1, "Dur ; Col ; Pos", ""},
      {"swap", 0, 5, "Dur ; Pos ; Col", ""},
      {"move", 0, 2, "Pos ; Col ; Dur ;", ""},
      {"move", 2, 0, "Col ; Dur ; Pos ;", ""},
      {"move", 0, 1, "Pos ; Dur ; Col", ""},
      {"move", 1, 4, "Dur ; Pos ; Col", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    List("Dur ; Pos ; Col");
    EntryRef* list = Ref("Obj>>Fields");
    // Deleting position 3 of three must empty this buffer, and the starting text would show if it
    // were left untouched.
    char removed[256] = "stale";
    if (std::strcmp(c.op, "delete") == 0) {
      DeleteAttribListItem(list, nullptr, removed, c.a);
      EXPECT_STREQ(removed, c.removed);
    } else if (std::strcmp(c.op, "swap") == 0) {
      SwapAttributesInList(list, nullptr, c.a, c.b);
    } else {
      // The last argument is the position the definition ends up in: moving 0 to 2 puts Dur behind
      // Col. Moves to or from the end leave a closing semicolon, which the reader accepts.
      RearrangeAttributesInList(list, nullptr, c.a, c.b);
    }
    EXPECT_EQ(Joined("Obj>>Fields"), c.after);
  }
  // A list whose last definition was deleted reads as the ones left.
  List("Dur ; Pos ;");
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(Ref("Obj>>Fields"), nullptr, &count, nullptr);
  EXPECT_EQ(count, 2);
  Free(defs);
}

TEST_F(AttribListTest, PastedNamesAreMadeUnique) {
  // Apostrophes are added until the name is free: with Dur and Dur' in the list the pasted one
  // becomes Dur''.
  const struct {
    const char* before;
    const char* after;
    const char* name;
  } cases[] = {
      {"", "Dur Text Duration", "Dur"},
      {"Dur", "Dur ; Dur' Text Duration", "Dur'"},
      {"Dur ; Dur'", "Dur ; Dur' ; Dur'' Text Duration", "Dur''"},
      // Found in either order.
      {"Dur' ; Dur", "Dur' ; Dur ; Dur'' Text Duration", "Dur''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    List(c.before);
    ZeroScrap();
    CopyAttributeByName("Dur", "Text", "Duration");
    char name[256] = "";
    EXPECT_EQ(PasteAttribute(Ref("Obj>>Fields"), nullptr, name, 0), 1);
    // The buffer receives the name actually used, which a caller needs to find the new definition,
    // since it may differ from the copied one.
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(Joined("Obj>>Fields"), c.after);
  }
}

TEST_F(AttribListTest, CopiesGiveTheirTypeAndMultiplicity) {
  List("Dur");
  const short text = Index(sbOdevs, sbOdevCount, "Text");
  TypeAttribDesc* desc = nullptr;
  const short dur = TypeAttribToIndex(text, "duration", &desc, sbOdevs);
  ASSERT_GE(dur, 0);
  // The copy is given indices, but the paste writes names into the script.
  CopyAttribute("Len", sbOdevs, text, dur);
  char name[256] = "";
  EXPECT_EQ(PasteAttribute(Ref("Obj>>Fields"), nullptr, name, 0), 1);
  EXPECT_EQ(Joined("Obj>>Fields"), "Dur ; Len Text Duration");
  ZeroScrap();
  CopyAttributeByName("Acts", "Event", "Actions");
  // The result tells three outcomes apart: 0 when nothing was pasted, 1 for an ordinary attribute
  // and -1 for one that takes several values.
  EXPECT_EQ(PasteAttribute(Ref("Obj>>Fields"), nullptr, nullptr, 0), -1) << "the actions take several values";
}

TEST_F(AttribListTest, BrokenOrMissingFlavorsPasteNothing) {
  List("Dur");
  EXPECT_EQ(PasteAttribute(Ref("Obj>>Fields"), nullptr, nullptr, 0), 0) << "no flavor";
  // The flavor is a run of zero-terminated texts, so the lengths are given explicitly; without
  // them a string would end at the first zero. "Len", "Misc" and "Te" make 4 + 5 + 2 = 11 bytes,
  // with no zero after the last, and the whole paste is refused.
  const struct {
    std::string bytes;
    short result;
    const char* after;
  } cases[] = {
      {std::string("Len\0Misc\0Te", 11), 0, "Dur"},  // the third text runs off the flavor
      {std::string("Len", 3), 0, "Dur"},
      {std::string("Len\0Misc\0", 9), 1, "Dur ; Len Misc"},  // a missing text is empty
      {std::string("", 0), 0, "Dur ; Len Misc"},  // no name: nothing to define
  };
  // The list is not opened again between cases, so they build on each other: the third adds Len
  // Misc, and the fourth expects to find it still there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    ZeroScrap();
    PutScrap(static_cast<int32_t>(c.bytes.size()), '!att', c.bytes.data());
    EXPECT_EQ(PasteAttribute(Ref("Obj>>Fields"), nullptr, nullptr, 0), c.result);
    EXPECT_EQ(Joined("Obj>>Fields"), c.after);
  }
}

TEST_F(AttribListTest, EditsUndoAndRedoByteExact) {
  OpenLines({"Obj:: 1", "\tFields: Dur Text Duration ; Pos ; \"Col Name\" Misc Text"});
  const std::string before = Definition("Obj");
  struct Step {
    const char* what;
    void (*edit)(EntryRef*);
  };
  // Each edit is written for the list as first opened, so positions such as 2 and 0 count on the
  // step before having been taken back.
  const Step steps[] = {
      {"paste", [](EntryRef* l) {
         ZeroScrap();
         CopyAttributeByName("Pos", "Text", "Duration");
         PasteAttribute(l, nullptr, nullptr, 0);
       }},
      {"delete", [](EntryRef* l) { DeleteAttribListItem(l, nullptr, nullptr, 1); }},
      {"move", [](EntryRef* l) { RearrangeAttributesInList(l, nullptr, 0, 2); }},
      {"swap", [](EntryRef* l) { SwapAttributesInList(l, nullptr, 2, 0); }},
      {"change", [](EntryRef* l) { ChangeObjAttributeType(l, nullptr, "Pos", "Where", "Misc", "Text"); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // This holds only if the last undo of the previous step restored the text completely. It is an
    // ASSERT because later steps would mean nothing on a changed list.
    ASSERT_EQ(Definition("Obj"), before);
    ChangesRecord rec = NewChangesRecord();
    StartRememberingChanges(rec);
    s.edit(Ref("Obj>>Fields"));
    StopRememberingChanges(rec);
    const std::string after = Definition("Obj");
    EXPECT_NE(after, before);
    // Each undo uses up one record and returns its opposite: rec gives redo, redo gives undo. The
    // last one is undone without a successor, which brings back the starting text for the next
    // step.
    ChangesRecord redo = UndoChangesWithRedo(rec);
    EXPECT_EQ(Definition("Obj"), before);
    ChangesRecord undo = UndoChangesWithRedo(redo);
    EXPECT_EQ(Definition("Obj"), after);
    UndoChanges(undo);
  }
  EXPECT_EQ(Values("Obj>>Fields")[6], "Col Name") << "a quoted name stays one token";
}

TEST_F(AttribListTest, ListFactorsAreThoseWithAListField) {
  OpenLines({"F1:: 1", "G:: 1"});
  // The field is added by name alone, with neither type nor type attribute, and that is enough for
  // the filter to accept F1.
  AddObjAttributeType(Ref("F1"), BuilderString(_str_FACTOR_ATTRIBS), BuilderString(_str_LIST), nullptr, nullptr);
  // Only zero or not zero is tested, so the filter may return any other value for a match.
  EXPECT_NE(HasListAttribFilter(Ref("F1")), 0);
  EXPECT_EQ(HasListAttribFilter(Ref("G")), 0);
}

}  // namespace
