// An independent reader of a resource file on disk, from the classic
// layout alone (header, data, map with its type list and reference lists,
// big-endian), so the tests compare what is stored without the resource
// service that wrote it.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

struct StoredResource {
  std::string name;
  std::string data;
  bool operator==(const StoredResource&) const = default;
};
// (type as four characters, id) -> name and data.
using StoredResources = std::map<std::pair<std::string, int>, StoredResource>;

inline StoredResources ReadStoredResources(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string f((std::istreambuf_iterator<char>(in)), {});
  StoredResources out;
  auto u8 = [&](size_t at) -> uint32_t { return at < f.size() ? static_cast<unsigned char>(f[at]) : 0; };
  auto u16 = [&](size_t at) { return (u8(at) << 8) | u8(at + 1); };
  auto u24 = [&](size_t at) { return (u8(at) << 16) | (u8(at + 1) << 8) | u8(at + 2); };
  auto u32 = [&](size_t at) { return (u16(at) << 16) | u16(at + 2); };
  if (f.size() < 16) return out;
  const uint32_t dataStart = u32(0), mapStart = u32(4);
  const uint32_t typeList = mapStart + u16(mapStart + 24);
  const uint32_t nameList = mapStart + u16(mapStart + 26);
  const int types = static_cast<int16_t>(u16(typeList)) + 1;
  for (int t = 0; t < types; ++t) {
    const size_t entry = typeList + 2 + 8 * static_cast<size_t>(t);
    const std::string type = f.substr(entry, 4);
    const int count = static_cast<int16_t>(u16(entry + 4)) + 1;
    const size_t refs = typeList + u16(entry + 6);
    for (int r = 0; r < count; ++r) {
      const size_t ref = refs + 12 * static_cast<size_t>(r);
      const int id = static_cast<int16_t>(u16(ref));
      const uint32_t nameOffset = u16(ref + 2);
      StoredResource res;
      if (nameOffset != 0xFFFF) res.name = f.substr(nameList + nameOffset + 1, u8(nameList + nameOffset));
      const size_t at = dataStart + u24(ref + 5);
      res.data = f.substr(at + 4, u32(at));
      out[{type, id}] = res;
    }
  }
  return out;
}

// Only the resources of one type.
inline StoredResources OfType(const StoredResources& all, const std::string& type) {
  StoredResources out;
  for (const auto& [key, res] : all)
    if (key.first == type) out[key] = res;
  return out;
}
