// Stand-in until the hierarchy's table redirection lands: no object has
// attributes in a table yet.
#include "builder_core/hierarchy/TableRedirection.h"

short GetIndexedTableAttrib(EntryRef*, HierRec*, short, char* attrName) {
  if (attrName) attrName[0] = 0;
  return 0;
}
