// Reading factor tables: the records of factors, crossings and single
// cells, their weights and trial counts, table lists with unnesting marks,
// missing and repeated tables, identities, the procedures a table names
// and its access time, and readings cut short.
#include <set>

#include "TableTestSupport.h"

namespace {

using namespace factor;

// Checks the records built from a script's table lists, together with the messages shown and the
// messages sent to order and deletion modules on the way. A test opens a script, reads an entry's
// tables and compares the fields of the records. Read leaves the freeing to TearDown; tests that
// call the reader directly free the records themselves or cancel before any are returned. Order
// state is followed by counting module messages: 'Rini' and 'Rdup' each make one, and 'Rdin' gives
// one back. Tests that loop over cases open a new script for each case.
struct TableReadingTest : TableTest {};

TEST_F(TableReadingTest, ACrossingHasACellPerCombinationTheFirstFactorMostSignificant) {
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: A B\r", "A::\r Levels: a1 a2\r  Weights:> 2 1\r",
              "B::\r Levels: b1 b2 b3\r  Weights:> 1 1 3\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  Table& cross = t[0];
  EXPECT_EQ(cross.count, 6);
  EXPECT_EQ(cross.factorCount, 2);
  EXPECT_FALSE(cross.factor);
  ASSERT_EQ(cross.stCount, 2);
  EXPECT_EQ(cross.subTables[0].partOf, &cross);
  EXPECT_EQ(cross.order, 0) << "a crossing without \"Order\" lets its sub-tables choose";
  // With three levels in B, cell 4 is 1 * 3 + 1, so both A and B stand on their second level.
  SetCell(cross, 4);
  EXPECT_EQ(cross.subTables[0].current, 1);
  EXPECT_EQ(cross.subTables[1].current, 1);
  // A weighs 2 1 and B weighs 1 1 3, so the first three cells are 2 * 1, 2 * 1 and 2 * 3, and the
  // last three repeat B's weights. They add up to the trial count of 15.
  EXPECT_EQ(Weights(cross.flatWeights, 6), (std::vector<WeightT>{2, 2, 6, 1, 1, 3}))
      << "each cell weighs the product of its levels' weights";
  EXPECT_EQ(cross.trialCount, 15);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(TableReadingTest, LevelWeightsAndTrialCounts) {
  struct Case {
    const char* trialCount;  // the "TrialCount" lines, "" for none
    WeightT expected;
    bool fromWeights;
  };
  // The level weights add up to 4. "TrialCount" multiplies that sum, 3 * 4 = 12, unless "Fixed" is
  // true, when 3 is the whole count. A count that is not a number is ignored and leaves 4.
  const Case cases[] = {
      {"", 4, true},
      {" TrialCount: 3\r", 12, true},
      {" TrialCount: 3\r  Fixed:> 1\r", 3, false},
      {" TrialCount: 3\r  Fixed:> False\r", 12, true},
      {" TrialCount: many\r", 4, true},
  };
  for (const Case& c : cases) {
    // Of three levels only two have a weight token. The word leaves y at 1, and z, which has none,
    // is 1 as well.
    const std::string factorEntry = std::string("F::\r Levels: x y z\r  Weights:> 2 word\r") + c.trialCount;
    OpenTables({"Cond::\r Tables: F\r", factorEntry.c_str()});
    Tables t = Read("Cond");
    ASSERT_EQ(t.count, 1) << c.trialCount;
    EXPECT_TRUE(t[0].factor);
    EXPECT_EQ(Weights(t[0].flatWeights, 3), (std::vector<WeightT>{2, 1, 1})) << "a word changes nothing";
    EXPECT_EQ(t[0].trialCount, c.expected) << c.trialCount;
    EXPECT_EQ(bool(t[0].tcFromWeights), c.fromWeights) << c.trialCount;
  }
}

// Neither table offers a choice, yet each has one cell. The difference lies in the kind: "Levels"
// without tokens still makes a factor and counts as one, while a table with neither "Levels" nor
// "Tables" counts as none.
TEST_F(TableReadingTest, LevelsWithoutTokensAndTablesOfNeitherKindAreOneCell) {
  OpenTables({"Cond::\r Tables: Empty Single\r", "Empty::\r Levels:\r", "Single::\r Stimulus: x\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  EXPECT_TRUE(t[0].factor);
  EXPECT_EQ(t[0].count, 1);
  EXPECT_EQ(t[0].factorCount, 1);
  EXPECT_FALSE(t[1].factor);
  EXPECT_EQ(t[1].count, 1);
  EXPECT_EQ(t[1].factorCount, 0);
  EXPECT_EQ(t[1].stCount, 0);
}

// No list, an empty list and a list holding only an unnesting mark all give a null pointer and a
// count of 0, without any message.
TEST_F(TableReadingTest, AnEntryWithoutTablesYieldsNone) {
  OpenTables({"NoList::\r Stimulus: x\r", "EmptyList::\r Tables:\r", "OnlyMarks::\r Tables: -X\r"});
  for (const char* entry : {"NoList", "EmptyList", "OnlyMarks"}) {
    Tables t = Read(entry);
    EXPECT_EQ(t.recs, nullptr) << entry;
    EXPECT_EQ(t.count, 0) << entry;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(TableReadingTest, UnnestingMarksMakeNoRecordButAreCounted) {
  OpenTables({"Cond::\r Tables: -X F\r", "F::\r Levels: a b\r"});
  SInt16 n = 0;
  SInt16 marks = 0;
  // The inner reader is called directly to get at its count of marks, so the test has to open and
  // close the reading itself, as the table cache is in use only between these two calls.
  StartOptimizeTableReading();
  Table* recs = DoReadSomeTableStructure(Entry("Cond"), &n, 0, nullptr, 1, &marks);
  EndOptimizeTableReading();
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(recs[0].name, "F");
  EXPECT_EQ(marks, 1);
  // These records did not come through Read, so TearDown does not know of them.
  FreeTables(recs, n);
}

// The missing name takes no slot: B moves up to index 1 instead of leaving an empty record between
// the two.
TEST_F(TableReadingTest, AMissingTableIsReportedOnceAndTheOthersKeepTheirOrder) {
  OpenTables({"Cond::\r Tables: A Nope B\r", "A::\r Levels: a\r", "B::\r Levels: b\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  EXPECT_STREQ(t[0].name, "A");
  EXPECT_STREQ(t[1].name, "B");
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Table not found: \"Nope\"");
  EXPECT_EQ(messages.last().header, "Table Error");
  EXPECT_EQ(messages.last().icon, 2);
}

// A table may be another entry, named with or without "^", or an attribute of the crossing that
// lists it. freeObject tells the two apart, being true only for entries.
TEST_F(TableReadingTest, ReferencesAndBuiltInTablesAreTablesToo) {
  OpenTables({"Cond::\r Tables: ^F Cross\r", "F::\r Levels: a b\r",
              "Cross::\r Tables: Inner F\r Inner: \r  Levels:> u v w\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  EXPECT_STREQ(t[0].name, "F");
  EXPECT_TRUE(t[0].freeObject) << "a reference token";
  ASSERT_EQ(t[1].stCount, 2);
  EXPECT_STREQ(t[1].subTables[0].name, "Inner");
  EXPECT_FALSE(t[1].subTables[0].freeObject) << "an attribute of the crossing";
  EXPECT_EQ(t[1].subTables[0].count, 3);
  EXPECT_TRUE(t[1].subTables[1].freeObject);
  // Three levels of Inner times two of F.
  EXPECT_EQ(t[1].count, 6);
}

// "Own" is an attribute of the entry being read, which would do inside a crossing, but at the top
// of the list names are looked up as entries only.
TEST_F(TableReadingTest, TheExperimentsOwnListHasNoBuiltInTables) {
  OpenTables({"Cond::\r Tables: Own\r Own:\r  Levels:> a b\r"});
  Tables t = Read("Cond");
  EXPECT_EQ(t.count, 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Table not found: \"Own\"");
}

TEST_F(TableReadingTest, AnEntryListedTwiceIsReadOnceAndItsCopyIsAnotherOccurrence) {
  OpenTables({"Cond::\r Tables: F F\r", "F::\r Levels: a b\r Order: Recorder\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  EXPECT_TRUE(ReferenceSameEntry(t[0].ref, t[1].ref));
  EXPECT_NE(t[0].id, t[1].id);
  // The three order states are one from 'Rini' and two from 'Rdup'. One has gone with the cache
  // when Read returns; the other two belong to the two records and go when those are freed.
  EXPECT_EQ(Module(1).Count('Rini'), 1u) << "read once";
  EXPECT_EQ(Module(1).Count('Rdup'), 2u) << "the cache's copy and the second record";
  EXPECT_EQ(Module(1).Count('Rdin'), 1u) << "the cache's copy, when the reading ended";
  EXPECT_NE(t[1].accesses, t[0].accesses) << "the copy has arrays of its own";
}

// A 16-bit counter would give the table read after 65,536 more records
// the identity of the first.
TEST_F(TableReadingTest, IdentitiesDoNotRepeatAfterSixtyFiveThousandRecords) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r"});
  // Collects the identity of every record read; a repeated one would not make the set grow.
  std::set<SInt32> ids;
  ids.insert(Read("Cond")[0].id);
  // Moves the counter on as if that many records had been made, which brings the next identities
  // to where 16 bits would wrap round.
  tableIdCount += 65535;
  for (int i = 0; i < 5; ++i) ids.insert(Read("Cond")[0].id);
  // One reading before the jump and five after it.
  EXPECT_EQ(ids.size(), 6u);
}

TEST_F(TableReadingTest, AnOrderNamingAnotherKindOfModuleOrNothingFallsBackToRandom) {
  struct Case {
    const char* order;  // the "Order" line, "" for none
    SInt32 expected;
    const char* message;  // "" for none
  };
  // "Plain" is a loaded module but belongs to no table group, and "Nowhere" is no module at all.
  // Each gets its own message, and both end with the same order as a table that names none, which
  // gets no message.
  const Case cases[] = {
      {"", 'stdr', ""},
      {" Order: Recorder\r", kRecorderID, ""},
      {" Order: Plain\r", 'stdr', "Bad order type: \"Plain\""},
      {" Order: Nowhere\r", 'stdr', "Order type not found: \"Nowhere\""},
  };
  for (const Case& c : cases) {
    const std::string f = std::string("F::\r Levels: a b\r") + c.order;
    OpenTables({"Cond::\r Tables: F\r", f.c_str()});
    Tables t = Read("Cond");
    ASSERT_EQ(t.count, 1) << c.order;
    EXPECT_EQ(t[0].order, c.expected) << c.order;
    if (c.message[0]) {
      ASSERT_EQ(messages.count(), 1u) << c.order;
      EXPECT_EQ(messages.last().text, c.message);
    } else {
      EXPECT_EQ(messages.count(), 0u) << c.order;
    }
    messages.clear();
  }
}

// Without a fallback, a table whose order names nothing would never
// change its cell and never count a use.
TEST_F(TableReadingTest, ATableWhoseOrderNamesNothingStillMovesThroughItsCells) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r Order: Nowhere\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  // Both cells weigh 1, so two accesses use each cell once, whichever is drawn first.
  AccessTable(&t[0], at_TRIAL);
  AccessTable(&t[0], at_TRIAL);
  EXPECT_EQ(Weights(t[0].accesses, 2), (std::vector<WeightT>{1, 1}));
  EXPECT_EQ(t[0].trialsUsed, 2);
}

// Unlike a factor, a crossing does not fall back to the random order: 0 leaves the choice to its
// sub-tables. The bad name is still reported.
TEST_F(TableReadingTest, ACrossingWhoseOrderNamesNothingLetsItsSubTablesChoose) {
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: A\r Order: Nowhere\r", "A::\r Levels: a b\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  EXPECT_EQ(t[0].order, 0);
  EXPECT_EQ(messages.count(), 1u);
}

TEST_F(TableReadingTest, DeletionProcedures) {
  struct Case {
    const char* deletion;
    SInt32 expected;
    const char* message;
  };
  // The word "none" counts in any case and is not looked up as a module. "Recorder" exists but is
  // an order procedure, so it is refused; like a name that is not found, it leaves the table
  // without deletion.
  const Case cases[] = {
      {"none", 0, ""},
      {"NONE", 0, ""},
      {"Deleter", kDeleterID, ""},
      {"Recorder", 0, "Bad deletion type: \"Recorder\""},
      {"Nowhere", 0, "Deletion type not found: \"Nowhere\""},
  };
  for (const Case& c : cases) {
    const std::string f = std::string("F::\r Levels: a b\r Deletion: ") + c.deletion + "\r";
    OpenTables({"Cond::\r Tables: F\r", f.c_str()});
    // Empties the module's log, so that the 'Ddel' count below belongs to this case alone.
    Module(2).received.clear();
    Tables t = Read("Cond");
    ASSERT_EQ(t.count, 1) << c.deletion;
    EXPECT_EQ(t[0].deletion, c.expected) << c.deletion;
    EXPECT_EQ(Module(2).Count('Ddel'), c.expected ? 1u : 0u) << c.deletion;
    if (c.message[0]) {
      ASSERT_EQ(messages.count(), 1u) << c.deletion;
      EXPECT_EQ(messages.last().text, c.message);
    } else {
      EXPECT_EQ(messages.count(), 0u) << c.deletion;
    }
    messages.clear();
  }
}

// 'Ddel' sees the weights and cell weights set up; what it removes is
// gone from the weights that 'Rini' then sees.
TEST_F(TableReadingTest, DeletionComesAfterTheCellWeightsAndBeforeTheOrdersStart) {
  OpenTables({"Cond::\r Tables: F\r",
              "F::\r Levels: a b c\r  Weights:> 2 2 2\r CellWeights:\r  b_:> 5\r Deletion: Deleter\r  Index:> 3\r"
              " Order: Recorder\r"});
  std::vector<WeightT> seenByDeletion;
  std::string parameter;
  // Stands in for a deletion procedure: it notes what it was given and then removes the third
  // cell. It finds its own settings through the "Deletion" attribute handed to it.
  Module(2).onMessage = [&](SInt32 msg, void* data) {
    if (msg != 'Ddel') return;
    auto* rec = static_cast<TableDeletionRec*>(data);
    for (CountT c = 0; c < rec->table->count; ++c)
      seenByDeletion.push_back(rec->table->multWeights[c] + rec->table->addWeights[c]);
    parameter = Token(Attrib(rec->deletionAttrib, "Index"), 0, rec->vm);
    // A cell's weight is the sum of both arrays, so both must be cleared for the cell to be gone.
    rec->table->multWeights[2] = rec->table->addWeights[2] = 0;
  };
  std::vector<WeightT> seenByOrder;
  // Takes the place of the fixture's handler. Only 'Rini' may touch the captured vector, since
  // freeing the table later also sends 'Rdin', when this local is gone.
  Module(1).onMessage = [&](SInt32 msg, void* data) {
    if (msg == 'Rini') seenByOrder = Weights(static_cast<OrderInitRec*>(data)->table->weights, 3);
  };
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  // The cell weight 5 stands in place of level b's own 2; it is not added to it.
  EXPECT_EQ(seenByDeletion, (std::vector<WeightT>{2, 5, 2}));
  EXPECT_EQ(parameter, "3");
  EXPECT_EQ(seenByOrder, (std::vector<WeightT>{2, 5, 0}));
  // 2 + 5 + 0: the trial count is taken after the deletion.
  EXPECT_EQ(t[0].trialCount, 7);
}

TEST_F(TableReadingTest, AccessTimesAreWordsInAnyCase) {
  struct Case {
    const char* when;  // "" for no "AccessWhen"
    SInt16 expected;
  };
  const Case cases[] = {
      {"", at_TRIAL},           {"Trial", at_TRIAL},  {"trialused", at_TRIAL_USED}, {"eVeRyUsE", at_EVERY_USE},
      {"EveryUseThenReset", at_EVERY_USE_THEN_RESET}, {"FORCED", at_FORCED},
  };
  for (const Case& c : cases) {
    std::string f = "F::\r Levels: a b\r";
    if (c.when[0]) f += std::string(" AccessWhen: ") + c.when + "\r";
    OpenTables({"Cond::\r Tables: F\r", f.c_str()});
    Tables t = Read("Cond");
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t[0].when, c.expected) << c.when;
  }
  EXPECT_EQ(messages.count(), 0u);

  // An unknown word is reported and the table keeps the default access time.
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r AccessWhen: Sometimes\r"});
  Tables t = Read("Cond");
  EXPECT_EQ(t[0].when, at_TRIAL);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unknown access time specification: \"Sometimes\"");
}

// Independent nesting is on and automatic weighting off unless the table says otherwise. "Set"
// reverses both, one with a word and the other with a number.
TEST_F(TableReadingTest, NestingFlagsHaveTheirDefaults) {
  OpenTables({"Cond::\r Tables: Plain Set\r", "Plain::\r Levels: a\r",
              "Set::\r Levels: a\r NestIndep: false\r NestAutoWeight: 1\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  EXPECT_TRUE(t[0].nestIndep);
  EXPECT_FALSE(t[0].nestAutoWeight);
  EXPECT_FALSE(t[1].nestIndep) << "the false word in any case";
  EXPECT_TRUE(t[1].nestAutoWeight);
}

TEST_F(TableReadingTest, ACrossingWithoutOrderTakesTheFirstSubTablesAccessBits) {
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: A B\r", "A::\r Levels: a b\r",
              "B::\r Levels: c d\r Order: Recorder\r"});
  // Only B names the Recorder, so only B's start sets the bit; A, the first sub-table, keeps it
  // clear.
  Module(1).onMessage = [](SInt32 msg, void* data) {
    if (msg == 'Rini') static_cast<OrderInitRec*>(data)->table->orderFlags.flag.noTrackAccesses = 1;
  };
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  EXPECT_FALSE(t[0].subTables[0].orderFlags.flag.noTrackAccesses);
  // The crossing has no order procedure of its own to set the bit, yet ends up with it because B
  // has it.
  EXPECT_TRUE(t[0].orderFlags.flag.noTrackAccesses);
}

TEST_F(TableReadingTest, WhatTheReadingConsultedIsInTheCallersChain) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r"});
  // Starts as an empty chain. The reading adds to it, and the caller owns it and frees it at the
  // end.
  VersionMarker* vm = nullptr;
  Read("Cond", &vm);
  ASSERT_NE(vm, nullptr);
  EXPECT_TRUE(SameVersions(vm));
  // Only "Cond" was asked for, but the chain must also hold what was read on the way, here the
  // levels of F, or a change to them would go unnoticed.
  EXPECT_TRUE(AlreadyInVersionList(vm, Attrib(Entry("F"), "Levels"), 0, 0));
  FreeVersionMarkers(vm);
}

// Weights come from the script: their products are held at the top of
// the range instead of wrapping (or, worse, being undefined).
TEST_F(TableReadingTest, HugeWeightsAreHeldAtTheTopOfTheRange) {
  // A crossed with itself gives 100000 * 100000, which is 10,000,000,000 and far above the limit
  // of 2,147,483,647.
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: A A\r", "A::\r Levels: a\r  Weights:> 100000\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  EXPECT_EQ(t[0].flatWeights[0], INT32_MAX);
  EXPECT_EQ(t[0].trialCount, INT32_MAX);
}

// A table listed or nested inside itself would be read for ever.
TEST_F(TableReadingTest, ATableInsideItselfIsReportedAndLeftOut) {
  OpenTables({"Cond::\r Tables: Loop Nest\r", "Loop::\r Tables: A Loop\r", "A::\r Levels: a b\r",
              "Nest::\r Levels: x y\r Nested:\r  x_:>\r   Tables:>> Nest A\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  // Only the inner mention of Loop is dropped. A stays, so the crossing still has A's two cells.
  EXPECT_EQ(t[0].stCount, 1);
  EXPECT_EQ(t[0].count, 2);
  // In the same way level x of Nest loses the nested Nest but keeps A, which follows it in the
  // list.
  EXPECT_EQ(NestedNames(t[1], 0), std::vector<std::string>{"A"});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Table inside itself: \"Loop\"", "Table inside itself: \"Nest\""}));
}

// Cancelling a message of the reading ends the reading: the cache is
// empty and every order state made was given back.
TEST_F(TableReadingTest, ACancelledReadingLeavesNoCacheAndNoOrderState) {
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: A B\r", "A::\r Levels: a b\r Order: Recorder\r",
              "B::\r Levels: c\r Nested:\r  c_:>\r   Tables:>> A Nope\r"});
  // A comes before B and so already has order state when the missing "Nope", nested in B, brings
  // up the message that cancels.
  messages.setOnMessage([] { DoCancelStack(); });
  SInt16 n = 0;
  Table* recs = nullptr;
  // The cancel leaves the reader before it returns, so recs is never assigned and stays null.
  EXPECT_FALSE(Completes([&] { recs = ReadTableStructure(Entry("Cond"), &n, 0, nullptr); }));
  // Must be undone before the second reading, which meets "Nope" again and would be cancelled too.
  messages.setOnMessage(nullptr);
  EXPECT_EQ(recs, nullptr);
  EXPECT_EQ(pureTableReadStart, 0);
  ASSERT_NE(pureTables, nullptr);
  EXPECT_EQ(pureTables->count, 0);
  // Compared before anything else is read, because the tables of the next reading hold order state
  // until TearDown.
  EXPECT_EQ(Module(1).Count('Rini') + Module(1).Count('Rdup'), Module(1).Count('Rdin'));

  Tables again = Read("Cond");
  EXPECT_EQ(again.count, 1) << "a later reading starts afresh";
}

// Everything a reading makes (records, arrays, nested copies, the cache,
// order state) goes back to the zone when the tables are freed.
TEST_F(TableReadingTest, FreeingWhatWasReadGivesTheZoneBackEveryBlock) {
  // One script brings together the things that need memory: a repeated table, cell weights,
  // nesting in a sub-table and in the crossing, an unnesting mark, and an order with state of its
  // own.
  OpenTables({"Cond::\r Tables: Cross F F\r",
              "Cross::\r Tables: Color Size\r CellWeights:\r  red___:> 3\r"
              " Nested:\r  ____:>\r   Tables:>> F -Shape\r  red_large_:>\r   Tables:>> F Other\r",
              "Color::\r Levels: red green\r Nested:\r  red_:>\r   Tables:>> Shape\r",
              "Size::\r Levels: small large\r Order: Recorder\r", "F::\r Levels: a b c\r  Weights:> 1 2 3\r",
              "Shape::\r Levels: round square\r NestIndep: 0\r", "Other::\r Levels: o\r"});
  // Counts the blocks by walking the zone from its first item until no further item is returned.
  auto blocks = [] {
    SInt32 count = 0;
    ExpZoneRec* zone = curExpZone;
    for (LogicalAddress p = GetNextZoneItem(&zone, nullptr, nullptr); p; p = GetNextZoneItem(&zone, p, nullptr))
      ++count;
    return count;
  };
  // Two readings beforehand let whatever is kept between readings, such as the empty cache, be
  // allocated before the count is taken.
  for (int round = 0; round < 2; ++round) {
    SInt16 n = 0;
    Table* recs = ReadTableStructure(Entry("Cond"), &n, 0, nullptr);
    ASSERT_EQ(n, 3);
    FreeTables(recs, n);
  }
  const SInt32 before = blocks();
  SInt16 n = 0;
  Table* recs = ReadTableStructure(Entry("Cond"), &n, 0, nullptr);
  // Shows that the walk really sees the tables' blocks; without this the equality below could hold
  // for no good reason.
  EXPECT_GT(blocks(), before);
  FreeTables(recs, n);
  EXPECT_EQ(blocks(), before);
  EXPECT_EQ(Module(1).Count('Rini') + Module(1).Count('Rdup'), Module(1).Count('Rdin'));
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
