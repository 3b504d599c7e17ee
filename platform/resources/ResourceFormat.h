// The byte layout of a resource file, read and written; no open files and
// no global state here.
//
// Layout (big-endian throughout):
//   header   data offset, map offset, data length, map length (4 bytes each),
//            then zeros up to the data (the data starts at 256)
//   data     per resource: a 4-byte length and the bytes
//   map      a copy of the header (16), next-map handle (4), file ref (2),
//            attributes (2), type-list offset (2), name-list offset (2),
//            both from the map's start;
//            type list: number of types less one (2), then per type:
//            type (4), number of resources less one (2), offset of its
//            reference list from the type list's start (2);
//            reference lists: per resource ID (2), name offset from the
//            name list's start or -1 (2), attributes (1), data offset from
//            the data's start (3), handle placeholder (4);
//            name list: length-prefixed names.
// A reader takes outside bytes: every offset, count and length is checked
// against the bytes there are before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"

// Resource attributes (the reference's attribute byte).
enum : UInt8 {
  resSysHeap = 64,
  resPurgeable = 32,
  resLocked = 16,
  resProtected = 8,
  resPreload = 4,
  resChanged = 2,
};

// Map attributes.
enum : UInt16 {
  mapReadOnly = 128,
  mapCompact = 64,
  mapChanged = 32,
};

enum : uint32_t {
  kResourceHeaderSize = 16,
  kResourceDataStart = 256,       // header plus the reserved and application areas
  kResourceMapFixedSize = 28,     // header copy to name-list offset
  kResourceRefSize = 12,
  kResourceTypeSize = 8,
  kMaxResourceDataLength = 0xFFFFFF,  // data offsets are 24-bit
};

// One resource as the map describes it. `dataOffset` is the offset of its
// bytes (after the length word) from the start of the file.
struct ResourceMapEntry {
  ResType type = 0;
  SInt16 id = 0;
  bool hasName = false;
  std::string name;  // Mac Roman
  UInt8 attrs = 0;
  uint32_t dataOffset = 0;
  uint32_t dataLength = 0;
};

// A whole map: resources grouped by type, types and references in the
// file's order.
struct ResourceMap {
  UInt16 attrs = 0;
  std::vector<ResourceMapEntry> entries;
};

// Reads the map of a resource file's bytes. eofErr for an empty file,
// mapReadErr for anything that does not hold together.
OSErr ParseResourceFile(const uint8_t* bytes, size_t size, ResourceMap* map);

// One resource to be written.
struct ResourceToWrite {
  ResType type = 0;
  SInt16 id = 0;
  bool hasName = false;
  std::string name;
  UInt8 attrs = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Lays out a resource file: types in the order of their first resource,
// references in the given order. The changed bits are not stored. ioErr
// when the resources do not fit the format (data beyond 16 MB, a map
// beyond 64 KB, a name beyond 255 bytes). `placed`, when given, receives
// for each resource the offset of its bytes from the file's start.
OSErr BuildResourceFile(const std::vector<ResourceToWrite>& resources, UInt16 mapAttrs,
                        std::vector<uint8_t>* out, std::vector<uint32_t>* placed = nullptr);
