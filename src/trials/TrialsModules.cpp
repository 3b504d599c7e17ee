// The trials builders' and table procedures' mains, bound by their
// registrations' first names.
#include "trials/TrialsModules.h"

#include "runtime/extensions/RegistrationTables.h"

void InstallTrialsModules() {
  SetBuiltInQORXMain("StimList", OriginalMain);
  SetBuiltInQORXMain("Factor", FactorMain);
  SetBuiltInQORXMain("LatinSquare", StandardDeletionMain);
  SetBuiltInQORXMain("Random", StandardOrderMain);
}
