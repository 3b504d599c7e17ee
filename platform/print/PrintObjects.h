// Inside the printing service: the records behind the opaque objects, the
// table of live objects that PMRetain and PMRelease work on, and the page
// geometry that follows from a page format.
#pragma once

#include <optional>
#include <string>

#include "platform/print/Printing.h"

namespace print_detail {

enum class Kind { kSession, kSettings, kFormat };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  int owners = 1;
};

// Enters a new object in the table of live objects.
void Register(Object* object, const void* address);
// The live object at `address` of the kind asked for, or null.
Object* Find(const void* address, Kind kind);

// The sheet as the page is oriented, and the rectangles on it.
struct Geometry {
  PMPaper sheet;      // turned for landscape
  PMRect paperRect;   // in page coordinates
  PMRect pageRect;    // the rectangle drawn into
};

}  // namespace print_detail

struct OpaquePMPageFormat : print_detail::Object {
  OpaquePMPageFormat() : Object(print_detail::Kind::kFormat) {}
  PMPaper paper;  // in portrait
  PMOrientation orientation = kPMPortrait;
  std::optional<PMRect> pageRect;  // set by PMSetAdjustedPageRect
  void Reset();
  print_detail::Geometry Geometry() const;
};

struct OpaquePMPrintSettings : print_detail::Object {
  OpaquePMPrintSettings() : Object(print_detail::Kind::kSettings) {}
  UInt32 firstPage = 1;
  UInt32 lastPage = kPMPrintAllPages;
  std::string jobName;  // Mac Roman
  PMDestinationType destination = kPMDestinationFile;
  std::optional<FSSpec> location;
  void Reset();
};

namespace print_detail {
OpaquePMPageFormat* FindFormat(const void* address);
OpaquePMPrintSettings* FindSettings(const void* address);
}  // namespace print_detail
