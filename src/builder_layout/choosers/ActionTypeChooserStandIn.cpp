// Stand-in until the builder's object choosers land: asks nothing and
// leaves the attribute as a Cancel would.
#include "builder_layout/choosers/ActionTypeChooser.h"

void DoGetActionDialog(EntryRef*, char*) {}
