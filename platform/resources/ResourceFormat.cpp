// Reading and writing the resource file layout described in the header.
#include "platform/resources/ResourceFormat.h"

#include <map>

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Get24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }
uint32_t Get32(const uint8_t* p) {
  // Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 as an int
  // would run into the sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Overwrites two bytes that must already exist, while the Append functions grow the vector. Bits
// of v above the low 16 are dropped.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  Put16(out, at, v >> 16);
  Put16(out, at + 2, v & 0xFFFF);
}
void Append16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void Append32(std::vector<uint8_t>& out, uint32_t v) {
  Append16(out, v >> 16);
  Append16(out, v & 0xFFFF);
}

// Whether [offset, offset + length) lies inside [0, limit); 64-bit so that
// no sum of outside values can wrap.
bool Inside(uint64_t offset, uint64_t length, uint64_t limit) {
  // The first test keeps the subtraction from going below zero. With limit 16 and offset 10,
  // length 6 passes and 7 fails; offset 16 passes only with length 0.
  return offset <= limit && length <= limit - offset;
}

}  // namespace

OSErr ParseResourceFile(const uint8_t* bytes, size_t size, ResourceMap* map) {
  if (size == 0) return eofErr;
  if (size < kResourceHeaderSize) return mapReadErr;
  const uint32_t dataOff = Get32(bytes);
  const uint32_t mapOff = Get32(bytes + 4);
  const uint32_t dataLen = Get32(bytes + 8);
  const uint32_t mapLen = Get32(bytes + 12);
  if (!Inside(dataOff, dataLen, size) || !Inside(mapOff, mapLen, size)) return mapReadErr;
  // With the fixed part known to be there, the reads at m + 22 to m + 27 need no check of their
  // own.
  if (mapLen < kResourceMapFixedSize + 2) return mapReadErr;

  const uint8_t* m = bytes + mapOff;
  const uint8_t* data = bytes + dataOff;
  // Filled aside and moved out only at the end, so a failed parse leaves the caller's map as it
  // was.
  ResourceMap result;
  result.attrs = Get16(m + 22);
  const uint32_t typeListOff = Get16(m + 24);
  const uint32_t nameListOff = Get16(m + 26);
  if (!Inside(typeListOff, 2, mapLen)) return mapReadErr;
  const uint8_t* typeList = m + typeListOff;
  // Counts are stored less one, so an empty list is 0xFFFF.
  const uint32_t typeCount = (Get16(typeList) + 1u) & 0xFFFF;
  if (!Inside(typeListOff + 2, uint64_t{typeCount} * kResourceTypeSize, mapLen)) return mapReadErr;

  for (uint32_t t = 0; t < typeCount; ++t) {
    const uint8_t* te = typeList + 2 + t * kResourceTypeSize;
    const ResType type = Get32(te);
    const uint32_t refCount = (Get16(te + 4) + 1u) & 0xFFFF;
    // Reference lists are found from the type list, not from the map's start: with the type list
    // at 28 and a stored 10, the list starts at 38.
    const uint64_t refListOff = uint64_t{typeListOff} + Get16(te + 6);
    if (!Inside(refListOff, uint64_t{refCount} * kResourceRefSize, mapLen)) return mapReadErr;
    for (uint32_t r = 0; r < refCount; ++r) {
      const uint8_t* ref = m + refListOff + r * kResourceRefSize;
      ResourceMapEntry e;
      e.type = type;
      // IDs are signed, so a stored 0xFFFF becomes -1.
      e.id = static_cast<SInt16>(Get16(ref));
      const uint16_t nameOff = Get16(ref + 2);
      e.attrs = ref[4];
      const uint32_t relData = Get24(ref + 5);
      if (nameOff != 0xFFFF) {
        const uint64_t at = uint64_t{nameListOff} + nameOff;
        // The length byte must lie inside the map before it is read; only then can the name it
        // announces be checked.
        if (!Inside(at, 1, mapLen)) return mapReadErr;
        const uint8_t len = m[at];
        if (!Inside(at + 1, len, mapLen)) return mapReadErr;
        e.hasName = true;
        e.name.assign(reinterpret_cast<const char*>(m + at + 1), len);
      }
      // The same two steps for the data, measured against the data area rather than the whole
      // file.
      if (!Inside(relData, 4, dataLen)) return mapReadErr;
      e.dataLength = Get32(data + relData);
      if (!Inside(uint64_t{relData} + 4, e.dataLength, dataLen)) return mapReadErr;
      // Made relative to the file's start and past the length word: a data area at 256 and an
      // offset of 0 give 260.
      e.dataOffset = dataOff + relData + 4;
      result.entries.push_back(std::move(e));
    }
  }
  *map = std::move(result);
  return noErr;
}

OSErr BuildResourceFile(const std::vector<ResourceToWrite>& resources, UInt16 mapAttrs,
                        std::vector<uint8_t>* out, std::vector<uint32_t>* placed) {
  // Types in the order of their first resource; each keeps its resources' order.
  std::vector<ResType> typeOrder;
  // Holds indices into resources. The map sorts by type value, which is why typeOrder keeps the
  // output order separately.
  std::map<ResType, std::vector<size_t>> byType;
  for (size_t i = 0; i < resources.size(); ++i) {
    if (resources[i].name.size() > 255) return ioErr;
    auto [it, fresh] = byType.try_emplace(resources[i].type);
    if (fresh) typeOrder.push_back(resources[i].type);
    it->second.push_back(i);
  }
  if (typeOrder.size() > 0x10000) return ioErr;

  std::vector<uint8_t> file(kResourceDataStart, 0);
  std::vector<uint32_t> relData(resources.size());
  std::vector<uint32_t> where(resources.size());
  for (size_t i = 0; i < resources.size(); ++i) {
    const uint64_t rel = file.size() - kResourceDataStart;
    // The 24-bit limit applies to where a resource begins, so the last one may run past it.
    if (rel > kMaxResourceDataLength || resources[i].size > 0xFFFFFFFFu - 4) return ioErr;
    relData[i] = static_cast<uint32_t>(rel);
    Append32(file, static_cast<uint32_t>(resources[i].size));
    where[i] = static_cast<uint32_t>(file.size());
    // A resource without bytes may come with a null data pointer; only its zero length word is
    // written.
    if (resources[i].size) file.insert(file.end(), resources[i].data, resources[i].data + resources[i].size);
  }
  const uint64_t dataLen = file.size() - kResourceDataStart;
  if (dataLen > 0xFFFFFFFFu - kResourceDataStart) return ioErr;

  std::vector<uint8_t> map(kResourceMapFixedSize, 0);
  Put16(map, 22, mapAttrs & ~mapChanged);
  Put16(map, 24, kResourceMapFixedSize);
  Append16(map, static_cast<uint32_t>(typeOrder.size()) - 1);  // wraps to 0xFFFF when empty
  const size_t typeListStart = kResourceMapFixedSize;
  // The map holds 30 bytes here, so with two types the first reference list starts at 46 and is
  // stored as 46 - 28 = 18.
  const size_t refListsStart = map.size() + typeOrder.size() * kResourceTypeSize;
  map.resize(refListsStart);
  std::vector<uint8_t> names;
  size_t refAt = refListsStart;
  for (size_t t = 0; t < typeOrder.size(); ++t) {
    const std::vector<size_t>& members = byType[typeOrder[t]];
    if (members.size() > 0x10000 || refAt - typeListStart > 0xFFFF) return ioErr;
    const size_t te = typeListStart + 2 + t * kResourceTypeSize;
    Put32(map, te, typeOrder[t]);
    Put16(map, te + 4, static_cast<uint32_t>(members.size()) - 1);
    Put16(map, te + 6, static_cast<uint32_t>(refAt - typeListStart));
    // The zero fill also supplies each reference's four-byte handle placeholder, which nothing
    // below writes.
    map.resize(refAt + members.size() * kResourceRefSize, 0);
    for (size_t i : members) {
      const ResourceToWrite& r = resources[i];
      Put16(map, refAt, static_cast<uint16_t>(r.id));
      uint32_t nameOff = 0xFFFF;
      if (r.hasName) {
        // 0xFFFF marks a resource without a name, so no name may start at that offset.
        if (names.size() >= 0xFFFF) return ioErr;
        nameOff = static_cast<uint32_t>(names.size());
        names.push_back(static_cast<uint8_t>(r.name.size()));
        names.insert(names.end(), r.name.begin(), r.name.end());
      }
      Put16(map, refAt + 2, nameOff);
      Put32(map, refAt + 4, relData[i]);
      // Must follow the Put32: the data offset fits in 24 bits, so that call leaves a zero in this
      // byte, which the attributes then take.
      map[refAt + 4] = r.attrs & ~resChanged;
      refAt += kResourceRefSize;
    }
  }
  // The name list's offset is a 16-bit field, so everything before the names must fit; the names
  // themselves are appended after this check.
  if (map.size() > 0xFFFF) return ioErr;
  Put16(map, 26, static_cast<uint32_t>(map.size()));
  map.insert(map.end(), names.begin(), names.end());

  const uint64_t mapOff = file.size();
  if (mapOff + map.size() > 0xFFFFFFFFu) return ioErr;
  std::vector<uint8_t> header(kResourceHeaderSize);
  Put32(header, 0, kResourceDataStart);
  Put32(header, 4, static_cast<uint32_t>(mapOff));
  Put32(header, 8, static_cast<uint32_t>(dataLen));
  Put32(header, 12, static_cast<uint32_t>(map.size()));
  // The header waits until the map has its final length, then goes over the zeros reserved at the
  // front of both the file and the map.
  std::copy(header.begin(), header.end(), file.begin());
  std::copy(header.begin(), header.end(), map.begin());
  file.insert(file.end(), map.begin(), map.end());
  *out = std::move(file);
  if (placed) *placed = std::move(where);
  return noErr;
}
