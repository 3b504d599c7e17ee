// The texts the data file takes from the script: the header entries, the
// run label and separators of the user's choice, which must still keep
// every text inside its own field.
#include "DataTestSupport.h"

namespace {

struct TextsTest : DataTest {
  void SetUp() override {
    DataTest::SetUp();
    Register({});
  }
  bool Run(const std::vector<DataRecord>& records) {
    Experiment.Data->count = 0;
    return Completes([&] {
      ConnectExperimentDataFilters(ExperimentEntry());
      OpenDataFilters();
      for (const DataRecord& r : records) Store(r);
      CloseDataFilters();
    });
  }
};

TEST_F(TextsTest, HeaderEntriesAndTheRunLabelComeFromTheEntriesTheyName) {
  AddTrial("c1", {{"A", 100}});
  Script({"Exp1::\r DataFile: \"data.txt\"\r DataHeader: ^Subj\r RunLabel: ^Subj\r DataFields: run_label\r",
          "Subj:: Anna\r"},
         "Exp1");
  ASSERT_TRUE(Run({Response(1, 300)}));
  const std::string text = Read("Exp/data.txt");
  EXPECT_NE(text.find("\r\rSubj: Anna\r\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\rTrial\tRun\tCondition\tTime\t\t\r1\tAnna \tc1\t300\t\t\r"), std::string::npos) << text;
}

TEST_F(TextsTest, ASeparatorOfTheUsersChoiceQuotesTextsThatHoldIt) {
  AddTrial("a,b", {{"A", 100}});
  Experiment1(" DataFile: \"data.txt\"\r DataFieldSeparator: \",\"\r DataRecordSeparator: \";\"\r"
              " DataFields: no_header\r");
  ASSERT_TRUE(Run({Response(1, 300)}));
  EXPECT_EQ(Read("Exp/data.txt"), "1,\"a,b\",300,,;,;");
}

}  // namespace
