// The file-list attribute editor's type filter for the next chooser.
#include "attributes/FileTypes.h"

char* g_pFileTypes = nullptr;
