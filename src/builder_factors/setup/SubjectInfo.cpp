// The subject-information set-up (minimal form, see the header).
#include "builder_factors/setup/SubjectInfo.h"

namespace {
int opened = 0;
}  // namespace

void DoSubjectInfoDialog() { ++opened; }

namespace builder_test {
int SubjectInfoDialogCount() { return opened; }
}  // namespace builder_test
