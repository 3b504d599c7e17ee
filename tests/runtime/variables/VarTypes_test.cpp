// The type table: the built-in types, records from templates and 'dfld'
// resources, arrays and lists, and the types it refuses.
#include <cstddef>
#include <vector>

#include "RunTimeTestSupport.h"
#include "platform/memory/Memory.h"

namespace {

using VarTypes = RunTimeTest;

// Lookups are spelled in mixed case on purpose: type names, like variable names, are matched
// without regard to case.
TEST_F(VarTypes, BuiltInTypesByNumberNameAndSize) {
  struct Case {
    SInt16 number;
    const char* lookup;
    SInt32 size;
  };
  // Host sizes: a Response is the host's DataRecord (its data pointer is 8
  // bytes) and a list value is a host pointer.
  const Case cases[] = {
      {NULLTYPE, "NullType", 0},      {CHAR, "character", 1},          {STRING, "String", 256},
      {INT, "INTEGER", 2},            {LONGINT, "LONG_INTEGER", 4},    {SERIALIN, "serial_in", 256},
      {FLOAT, "Float", 4},            {POINT_TYPE, "Point", 4},        {RESPONSE_TYPE, "Response", 24},
      {RESPONSE_LIST_TYPE, "ResponseList", 8},
  };
  // No test type has been added yet, so the table must hold exactly the built-in ones.
  ASSERT_EQ(TypeTable->count, kBuiltInTypeCount);
  for (const Case& c : cases) {
    EXPECT_EQ(get_type_num(c.lookup), c.number) << c.lookup;
    EXPECT_EQ(get_type_size(c.number), c.size) << c.lookup;
  }
  // The literal sizes above are tied to the real host types here, so a change to DataRecord or to
  // the pointer size is noticed.
  EXPECT_EQ(get_type_size(RESPONSE_TYPE), static_cast<SInt32>(sizeof(DataRecord)));
  EXPECT_EQ(get_type_size(RESPONSE_LIST_TYPE), static_cast<SInt32>(sizeof(ZYMList)));
  EXPECT_TRUE(is_record(POINT_TYPE) && is_record(RESPONSE_TYPE) && !is_record(INT));
  EXPECT_TRUE(is_list(RESPONSE_LIST_TYPE) && !is_list(RESPONSE_TYPE));
  EXPECT_EQ(get_list_elem_type(RESPONSE_LIST_TYPE), RESPONSE_TYPE);
  EXPECT_STREQ(EM_PreDefTypeNames[LONGINT], "Long_Integer");
  EXPECT_STREQ(EM_PreDefTypeFormats[FLOAT], "%f");
  // An unknown name gives -1 and no message. NULLTYPE would not do as the answer, because it is a
  // type with a name of its own.
  EXPECT_EQ(get_type_num("Nothing"), -1);
  EXPECT_EQ(messages.count(), 0u);
}

// The described offsets must equal the compiler's, because a DataRecord in memory is read through
// this description. A field added or moved in the struct without a matching template change fails
// here.
TEST_F(VarTypes, ResponseDescribesTheHostDataRecordFieldByField) {
  struct Case {
    const char* field;
    size_t offset;
    SInt16 type;
  };
  const Case cases[] = {
      {"Trial", offsetof(DataRecord, Trial), INT},
      {"PutUpByEvent", offsetof(DataRecord, PutUpByEvent), INT},
      {"duringevent", offsetof(DataRecord, DuringEvent), INT},
      {"RemovedByEvent", offsetof(DataRecord, RemovedByEvent), INT},
      {"RelativeEvent", offsetof(DataRecord, RelativeEvent), INT},
      {"Label", offsetof(DataRecord, Label), INT},
      {"time", offsetof(DataRecord, time), LONGINT},
      {"IDEVdata", offsetof(DataRecord, IDEVdata), LONGINT},
  };
  for (const Case& c : cases) {
    const SInt16 n = get_field_number(RESPONSE_TYPE, c.field);
    // A missing field gives -1, which must not be passed on as an index to get_field_spec, so the
    // test stops here.
    ASSERT_GE(n, 0) << c.field;
    const FieldSpec* spec = get_field_spec(RESPONSE_TYPE, n);
    EXPECT_EQ(static_cast<size_t>(spec->offset), c.offset) << c.field;
    EXPECT_EQ(get_field_type(RESPONSE_TYPE, n), c.type) << c.field;
  }
  // The point's fields lie as in the platform's Point.
  EXPECT_EQ(get_field_spec(POINT_TYPE, get_field_number(POINT_TYPE, "v"))->offset, offsetof(Point, v));
  EXPECT_EQ(get_field_spec(POINT_TYPE, get_field_number(POINT_TYPE, "H"))->offset, offsetof(Point, h));
  // A list type also answers to one field, "count", at number 0 and of type INT, although it is
  // not a record.
  EXPECT_EQ(get_field_number(RESPONSE_LIST_TYPE, "COUNT"), 0);
  EXPECT_EQ(get_field_type(RESPONSE_LIST_TYPE, 0), INT);
  EXPECT_EQ(get_field_number(POINT_TYPE, "z"), -1);
}

TEST_F(VarTypes, RecordsAreLaidOutPackedAndStoredOnce) {
  // A field's type is given either by number with a null type name, or by name with the number
  // left 0.
  const FieldTemplate xy[] = {{"x", 0, "Integer", 0}, {"y", 0, "Float", 0}, {nullptr, 0, nullptr, 0}};
  const SInt16 rec = AddRecordTypeFromTemplate("XY", xy);
  EXPECT_EQ(get_type_size(rec), 6);
  EXPECT_EQ(get_field_spec(rec, 0)->offset, 0);
  // No padding is added: the Float follows the two-byte Integer at offset 2, not 4, so the record
  // takes 6 bytes. Code that reads such a field must allow for an unaligned address.
  EXPECT_EQ(get_field_spec(rec, 1)->offset, 2);
  // Adding the same definition again returns the existing number instead of a second entry.
  EXPECT_EQ(AddRecordTypeFromTemplate("XY", xy), rec);
  EXPECT_EQ(get_type_num("xy"), rec);

  // An array field becomes an anonymous array type of its own.
  const FieldTemplate withArray[] = {{"n", INT, nullptr, 0}, {"a", 0, "Character", 5}, {nullptr, 0, nullptr, 0}};
  const SInt16 rec2 = AddRecordTypeFromTemplate(nullptr, withArray);
  // Two bytes for the Integer and five for the Characters.
  EXPECT_EQ(get_type_size(rec2), 7);
  const SInt16 field = get_field_type(rec2, 1);
  EXPECT_TRUE(is_array(field));
  EXPECT_EQ(get_type_name(field), nullptr);
  EXPECT_EQ(get_array_count(field), 5);

  const SInt16 arr = AddArrayType(nullptr, 3, INT);
  EXPECT_EQ(get_type_size(arr), 6);
  // Arrays without a name are shared too, when both the count and the element type agree; a count
  // of 4 makes a new type.
  EXPECT_EQ(AddArrayType(nullptr, 3, INT), arr);
  EXPECT_NE(AddArrayType(nullptr, 4, INT), arr);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(VarTypes, ARecordFromADfldTemplateInMemory) {
  // Two fields: "a" Integer, "s" an array of 2 Strings.
  const unsigned char bytes[] = {0, 2, 'a', 0, 'I', 'n', 't', 'e', 'g', 'e', 'r', 0, 0, 0, 0, 0,
                                 's', 0, 'S', 't', 'r', 'i', 'n', 'g', 0, 0, 0, 0, 2};
  // The test keeps ownership of the handle: it is used for two types and disposed of at the end.
  Handle h = NewHandle(sizeof bytes);
  std::memcpy(*h, bytes, sizeof bytes);
  const SInt16 rec = AddRecordTypeFromResource("Pair", h);
  // 2 bytes for the Integer plus 2 * 256 for the Strings, so "s" starts right after the Integer.
  EXPECT_EQ(get_type_size(rec), 2 + 512);
  EXPECT_EQ(get_field_spec(rec, get_field_number(rec, "s"))->offset, 2);

  // A template cut short is a program error and gives an empty record.
  SetHandleSize(h, 14);
  // The program error does not cancel, so the call returns and still makes a type. Its size is 0,
  // yet it counts as a record.
  const SInt16 cut = AddRecordTypeFromResource("Cut", h);
  EXPECT_EQ(LastText(), "EMVMNDFLD Cut");
  EXPECT_EQ(messages.last().header, "Program Error");
  EXPECT_EQ(get_type_size(cut), 0);
  EXPECT_TRUE(is_record(cut));
  DisposeHandle(h);
}

TEST_F(VarTypes, AMissingTemplateIsAProgramErrorAndKeepsTheNumbers) {
  // With the file closed the templates cannot be found, which forces both built-in records onto
  // the failure path.
  CloseResFile(appFile);
  init_type_table();
  // Reopened at once, because the file is shared by the whole suite: the SetUp of later tests
  // requires it, and the suite's tear-down closes it.
  appFile = OpenResFilePath((std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc").c_str(), fsRdPerm);
  ASSERT_EQ(messages.count(), 2u);
  EXPECT_EQ(messages.all()[0].text, "EMVMNDFLD Point");
  EXPECT_EQ(messages.all()[1].text, "EMVMNDFLD RT");
  // A record whose template is missing must still take its place in the table, or the types after
  // it would move away from their fixed numbers.
  EXPECT_EQ(get_type_num("Response"), RESPONSE_TYPE);
  EXPECT_EQ(get_type_num("ResponseList"), RESPONSE_LIST_TYPE);
  // Rebuilds the table with the file open, so that it does not stay behind with the two failed
  // records.
  init_type_table();
}

TEST_F(VarTypes, ListsInsideOtherTypesAndHugeTypesAreRefused) {
  const FieldTemplate listField[] = {{"l", RESPONSE_LIST_TYPE, nullptr, 0}, {nullptr, 0, nullptr, 0}};
  struct Case {
    const char* what;
    std::function<SInt16()> add;
    const char* message;
  };
  // The large array would need 100000 * 256 = 25,600,000 bytes. A negative count is reported with
  // the same message as a type that is too big.
  const std::vector<Case> cases = {
      {"record with a list", [&] { return AddRecordTypeFromTemplate("R", listField); }, "EMVMLIRA R"},
      {"array of lists", [] { return AddArrayType("A", 2, RESPONSE_LIST_TYPE); }, "EMVMLIRA A"},
      {"list of lists", [] { return AddListType("L", RESPONSE_LIST_TYPE); }, "EMVMLIRA L"},
      {"array too large", [] { return AddArrayType("Big", 100000, STRING); }, "EMVMTTB Big"},
      {"negative count", [] { return AddArrayType("Neg", -1, INT); }, "EMVMTTB Neg"},
  };
  const SInt16 types = TypeTable->count;
  for (const Case& c : cases) {
    messages.clear();
    SInt16 made = -1;
    EXPECT_FALSE(Completes([&] { made = c.add(); })) << c.what;
    EXPECT_EQ(LastText(), c.message) << c.what;
    // Outside a shelter the message cannot cancel; the type is still refused.
    messages.clear();
    EXPECT_EQ(c.add(), NULLTYPE) << c.what;
  }
  // Each case was tried twice, once cancelled and once returning, and neither way may leave a
  // half-made type in the table.
  EXPECT_EQ(TypeTable->count, types);
}

TEST_F(VarTypes, FieldTypeOfATypeWithoutFieldsIsAProgramError) {
  // Number 0 is valid for records and lists, so the refusal comes from INT having no fields at
  // all. The message does not cancel, and the caller gets NULLTYPE back.
  EXPECT_EQ(get_field_type(INT, 0), NULLTYPE);
  EXPECT_EQ(LastText(), "EMVMTINAF");
  EXPECT_EQ(messages.last().icon, 11);
}

}  // namespace
