// The "When" device parses each condition text once while it is connected:
// later trials that meet the same text get its mask without a parse.
#include "DeviceTestSupport.h"

namespace {

int compiles = 0;
Ptr CountingMalloc(SInt32 size) {
  ++compiles;
  return IMSMalloc(size);
}

struct WhenCacheTest : DeviceTest {
  void SetUp() override {
    DeviceTest::SetUp();
    Register({});
    ASSERT_EQ(ConnectIDEV("When", WARN), SInt32('VAR '));
    ASSERT_GT(make_variable(EM_Variables, "x", INT, 0), 0);
    // Every finished parse hands its compiled array out through this.
    set_expr_malloc(CountingMalloc);
    compiles = 0;
    messages.clear();
  }
  void TearDown() override {
    set_expr_malloc(IMSMalloc);
    DeviceTest::TearDown();
  }

  static SInt32 Mask(const char* condition) {
    SInt32 mask = -2;
    if (!Completes([&] { mask = VarMask(condition, nullptr); })) return -2;
    return mask;
  }
};

TEST_F(WhenCacheTest, ATextMetAgainGetsItsMaskWithoutAParse) {
  const SInt32 big = Mask("x > 3");
  const SInt32 small = Mask("x < 2");
  ASSERT_EQ(compiles, 2);
  for (int trial = 0; trial < 3; ++trial) {
    EXPECT_EQ(Mask("x > 3"), big);
    EXPECT_EQ(Mask("x < 2"), small);
  }
  EXPECT_EQ(compiles, 2) << "each text parsed once";
  EXPECT_EQ(Mask("x>3"), big) << "another text is parsed and still shares the mask it compiles to";
  EXPECT_EQ(compiles, 3);
  EXPECT_EQ(Mask("x>3"), big);
  EXPECT_EQ(compiles, 3);
  EXPECT_EQ(VarMaskList->count, 2);
  EXPECT_EQ(messages.count(), 0u);

  // The cached mask is the one that works: it still follows the variable.
  *static_cast<SInt16*>(EM_Variables[var_name_to_index("x", EM_Variables)].value) = 5;
  EXPECT_EQ(EvalVarMask(Mask("x > 3")), 1);
  EXPECT_EQ(EvalVarMask(Mask("x < 2")), 0);
}

TEST_F(WhenCacheTest, AFailedParseIsNotRememberedSoItsErrorShowsEachTime) {
  EXPECT_LT(Mask("y > 1"), 0);
  EXPECT_LT(Mask("y > 1"), 0);
  EXPECT_EQ(messages.count(), 2u) << "the error of each attempt";
  // Once the name exists the same text compiles.
  ASSERT_GT(make_variable(EM_Variables, "y", INT, 0), 0);
  const SInt32 mask = Mask("y > 1");
  EXPECT_GE(mask, 0);
  EXPECT_EQ(Mask("y > 1"), mask);
  EXPECT_EQ(compiles, 1);
}

TEST_F(WhenCacheTest, TheCacheGoesWithTheDeviceSoAReconnectParsesAgain) {
  EXPECT_EQ(Mask("x > 3"), 0);
  DisconnectIDEVs();
  ASSERT_EQ(ConnectIDEV("When", WARN), SInt32('VAR '));
  EXPECT_EQ(Mask("x < 9"), 0) << "masks count from 0 again";
  EXPECT_EQ(Mask("x > 3"), 1) << "not the old device's mask 0";
  EXPECT_EQ(compiles, 3);
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
