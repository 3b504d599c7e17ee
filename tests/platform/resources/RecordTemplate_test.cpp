// The resource compiler's record templates ('dfld'): field lines become
// the count, then each field's name, type name and array count.
#include "ResCompiler.h"

#include "ResourceTestSupport.h"

namespace {

using rescomp::CompiledResource;

// Compiles two resources from one text, so it also checks that compiling goes on after an "end"
// and appends to out in written order.
TEST(RecordTemplate, FieldsByteForByte) {
  std::vector<CompiledResource> out;
  std::vector<std::string> errors;
  // The streamed errors[0] is evaluated only when the assertion fails, so an empty list does no
  // harm on success.
  ASSERT_TRUE(rescomp::CompileDescription("resource 'dfld' 140 \"Pair\"\n"
                                          "  field \"a\" \"Integer\"\n"
                                          "  field \"list\" \"Character\" 300\n"
                                          "end\n"
                                          "resource 'dfld' 141 \"None\"\n"
                                          "end\n",
                                          "test.r", &out, &errors))
      << errors[0];
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, "Pair");
  // Names end with a zero byte and the array count takes four bytes, high byte first. A field
  // without a count stores 0; 300 is 0x12C, stored as 0, 0, 1, 0x2C.
  EXPECT_EQ(out[0].data, Bytes({0, 2,                                                 // fields
                                'a', 0, 'I', 'n', 't', 'e', 'g', 'e', 'r', 0, 0, 0, 0, 0,  // plain
                                'l', 'i', 's', 't', 0, 'C', 'h', 'a', 'r', 'a', 'c', 't', 'e', 'r', 0, 0, 0, 1,
                                0x2C}));  // 300 elements
  // A template without fields is valid and is just its zero count.
  EXPECT_EQ(out[1].data, Bytes({0, 0}));
}

TEST(RecordTemplate, MistakesAreReportedByLine) {
  // Each fault sits on the second line, hence ":2:". The name with \0 is refused like the empty
  // one: a stored name ends at its first zero byte, so "a\0b" would read back as "a".
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"resource 'dfld' 1\n  field \"a\"\nend\n", "test.r:2: 'field' takes 2 to 3 values"},
      {"resource 'dfld' 1\n  field a Integer\nend\n", "test.r:2: expected a quoted text"},
      {"resource 'dfld' 1\n  field \"a\" \"Integer\" -1\nend\n", "test.r:2: -1 is out of range"},
      {"resource 'dfld' 1\n  field \"\" \"Integer\"\nend\n", "test.r:2: a field's name and type"},
      {"resource 'dfld' 1\n  field \"a\\0b\" \"Integer\"\nend\n", "test.r:2: a field's name and type"},
      {"resource 'dfld' 1\n  hex 00\nend\n", "test.r:2: 'hex' does not belong"},
  };
  for (const auto& c : cases) {
    // Fresh lists for each case, so errors[0] belongs to this description.
    std::vector<CompiledResource> out;
    std::vector<std::string> errors;
    EXPECT_FALSE(rescomp::CompileDescription(c.text, "test.r", &out, &errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    // rfind from position 0 matches only at the start, so error holds the beginning of the message
    // and the rest may vary.
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << "got: " << errors[0];
  }
}

}  // namespace
