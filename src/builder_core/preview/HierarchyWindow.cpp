// The hierarchy window's bookkeeping (minimal form, see the header).
#include "builder_core/preview/HierarchyWindow.h"

namespace {
short hier_count = 0;
WindowPtr h_for = nullptr;
}  // namespace

void SetUpHierarchy() { hier_count++; }

void CloseHierarchy() {
  if (hier_count > 0) hier_count--;
  if (hier_count == 0) h_for = nullptr;
}

void InstallHierarchy(EntryRef*, HierRec*, WindowPtr dial, HierarchyChangeProc) { h_for = dial; }

void RemoveHierarchy(WindowPtr dial) {
  if (dial == h_for) h_for = nullptr;
}

namespace builder_test {
WindowPtr HierarchyOwner() { return h_for; }
short HierarchyUsers() { return hier_count; }
}  // namespace builder_test
