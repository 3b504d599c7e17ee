// Stand-in until link checking lands: the walk is recorded and repairs
// nothing.
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/TreeStandIns.h"

short warnBeforeLinking = 0;

short CheckAllLinks(EntryRef*, short start, char*, CheckAllLinksFunc, CheckAllLinksFunc, VersionMarker**) {
  tree_test::Calls().push_back("CheckAllLinks(" + std::to_string(start) + ")");
  return 1;
}
short CallCheckAllLinksBack(EntryRef*, EntryRef*, short, char*, VersionMarker**) { return 1; }
short VerifyFactorFunction(EntryRef*, EntryRef*, short, char*, VersionMarker**) { return 1; }
