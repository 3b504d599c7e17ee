// Entry names as the lookups compare them: ASCII letters folded to upper
// case. A hash over the bytes and an equality that fold as they go, so a
// map filed by name is searched with a name as it is written, without a
// folded copy built, hashed and freed for each lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline char FoldedNameChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Not marked noexcept: the standard maps then keep each key's hash beside
// it, so that a lookup or a growth hashes no stored name again.
struct FoldedNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const {
    uint64_t h = 14695981039346656037ULL;  // FNV-1a
    for (char c : name) {
      h ^= static_cast<unsigned char>(FoldedNameChar(c));
      h *= 1099511628211ULL;
    }
    return static_cast<size_t>(h);
  }
};

struct FoldedNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
      if (FoldedNameChar(a[i]) != FoldedNameChar(b[i])) return false;
    return true;
  }
};
