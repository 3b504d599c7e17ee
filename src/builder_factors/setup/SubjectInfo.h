// The subject-information set-up window of the current experiment.
//
// Minimal form until the factor editors' own work: the call is counted and
// opens nothing.
#pragma once

void DoSubjectInfoDialog();

namespace builder_test {
int SubjectInfoDialogCount();
}  // namespace builder_test
