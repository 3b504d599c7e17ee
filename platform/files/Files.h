// The files service: designations and paths, the catalog, Finder
// information, open files and the file choosers.
#pragma once

#include "platform/files/Catalog.h"
#include "platform/files/FileChooser.h"
#include "platform/files/FileSpec.h"
#include "platform/files/FinderInfo.h"
#include "platform/files/ForkIO.h"
