// The entry index over the config strings and the lookup through it; the
// plain walk over the slots stays as the answer while no index can be had.
#include "script/read/EntryIndex.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryStrings.h"
#include "script/read/FoldedNames.h"
#include "script/read/ScriptFiles.h"

namespace {

std::string FoldedName(const char* name, size_t length) {
  std::string out(name, length);
  for (char& c : out) c = FoldedNameChar(c);
  return out;
}

// Where a definition's name starts: after separators and one quote.
const char* NameStart(const char* s) {
  while (IsBlankTokenSeparator(*s)) s++;
  return *s == '"' ? s + 1 : s;
}

// Whether a name of `length` bytes from `p` would be followed as a
// definition wants: by a quote, or by "::" after separators.
bool EndsAName(const char* p, size_t length) {
  const char* end = p + length;
  if (*end == '"') return true;
  while (IsBlankTokenSeparator(*end)) end++;
  return end[0] == ':' && end[1] == ':';
}

// The shortest name `s` defines, folded; false for none. Every longer one
// goes on with a quote, a separator or a colon, which the lookup uses.
bool ShortestName(const char* s, std::string* name) {
  const char* p = NameStart(s);
  for (size_t length = 1; p[length - 1] && p[length]; length++) {
    char c = p[length];
    if ((c == '"' || c == ':' || IsBlankTokenSeparator(c)) && EndsAName(p, length)) {
      *name = FoldedName(p, length);
      return true;
    }
  }
  return false;
}

bool EndsShorterName(char c) { return c == '"' || c == ':' || IsBlankTokenSeparator(c); }

// Whether the walk over the slots reaches slot `slot`: it passes over an
// include line's slot and the slot after it.
bool Reached(SInt16 slot) {
  for (;;) {
    if (slot < 2 || !IsIncludeString(ConfigStrings[slot - 2])) return true;
    if (slot < 3 || !IsIncludeString(ConfigStrings[slot - 3])) return false;
    slot = static_cast<SInt16>(slot - 2);
  }
}

// Whether the walk reads slot `slot` as a possible definition.
bool Looked(SInt16 slot) { return Reached(slot) && !(slot > 0 && IsIncludeString(ConfigStrings[slot - 1])); }

// Whether the walk reaching slot `slot` reads a pending include there.
bool ReadsPendingInclude(SInt16 slot) {
  return slot > 0 && slot < NumConfigStrings && ConfigStrings[slot] == kPendingIncludeMark &&
         IsIncludeString(ConfigStrings[slot - 1]) && Reached(slot);
}

SInt16 LocationToIndexOf(SInt16 slot, SInt16 index) {
  // As `LocationToIndex` answers: index slot + 1 first.
  if (slot + 1 <= NumConfigLocations && ConfigLocations[slot + 1] == slot) return static_cast<SInt16>(slot + 1);
  return index;
}

// The walk itself: every slot in order, a pending include read when
// reached.
SInt16 PlainLookup(const char* keyword, size_t length, const char** text, SInt16* at) {
  for (SInt16 slot = 0; slot < NumConfigStrings; slot++) {
    if (slot > 0 && IsIncludeString(ConfigStrings[slot - 1])) {
      if (ConfigStrings[slot] == kPendingIncludeMark) LoadIncluded(slot);
      slot++;
      continue;
    }
    const char* s = ConfigStrings[slot];
    if (!IsConfigString(s)) continue;
    if (const char* found = EntryTextOf(s, keyword, length)) {
      *text = found;
      *at = slot;
      return LocationToIndex(slot);
    }
  }
  return 0;
}

struct Index {
  bool valid = false;
  // The layout the index was kept for; any other means a change it missed.
  ScriptLayout layout;

  // Each name leads to the first of its entry indexes, and each index to
  // the next filed under the same name (0 ends): no list made per name.
  std::unordered_map<std::string, SInt16, FoldedNameHash, FoldedNameEqual> byName;
  std::vector<SInt16> nextFiled;     // by entry index
  std::vector<char*> seen;           // by entry index: the slot's content when read
  std::vector<std::string> filedAs;  // by entry index: its name, empty for none
  std::vector<SInt16> watched;      // new indexes whose slot held nothing yet
  std::vector<SInt16> pending;      // indexes whose slot held a pending include
};

Index entryIndex;

void NoteLayout() { entryIndex.layout = ScriptLayout::Now(); }

void Unfile(SInt16 k) {
  std::string& name = entryIndex.filedAs[static_cast<size_t>(k)];
  if (name.empty()) return;
  auto it = entryIndex.byName.find(std::string_view(name));
  if (it != entryIndex.byName.end()) {
    std::vector<SInt16>& next = entryIndex.nextFiled;
    if (it->second == k) {
      it->second = next[static_cast<size_t>(k)];
      if (it->second == 0) entryIndex.byName.erase(it);
    } else {
      for (SInt16 p = it->second; p != 0; p = next[static_cast<size_t>(p)]) {
        if (next[static_cast<size_t>(p)] == k) {
          next[static_cast<size_t>(p)] = next[static_cast<size_t>(k)];
          break;
        }
      }
    }
  }
  entryIndex.nextFiled[static_cast<size_t>(k)] = 0;
  name.clear();
}

// Reads the slot of entry index `k` into the index.
void Examine(SInt16 k) {
  auto at = static_cast<size_t>(k);
  if (entryIndex.seen.size() <= at) {
    entryIndex.seen.resize(at + 1, nullptr);
    entryIndex.filedAs.resize(at + 1);
    entryIndex.nextFiled.resize(at + 1, 0);
  }
  Unfile(k);
  entryIndex.seen[at] = nullptr;
  SInt16 slot = ConfigLocations[k];
  if (slot < 0 || slot >= NumConfigStrings) return;
  char* s = ConfigStrings[slot];
  entryIndex.seen[at] = s;
  if (s == kPendingIncludeMark) {
    std::vector<SInt16>& pending = entryIndex.pending;
    if (std::find(pending.begin(), pending.end(), k) == pending.end()) pending.push_back(k);
    return;
  }
  std::string name;
  if (IsConfigString(s) && ShortestName(s, &name)) {
    auto [it, fresh] = entryIndex.byName.try_emplace(name, k);
    if (!fresh) {
      entryIndex.nextFiled[at] = it->second;
      it->second = k;
    }
    entryIndex.filedAs[at] = std::move(name);
  }
}

void Build() {
  entryIndex = Index{};
  // One table of the right size instead of a rehash at every doubling.
  entryIndex.byName.reserve(static_cast<size_t>(NumConfigLocations) + 1);
  entryIndex.seen.assign(static_cast<size_t>(NumConfigLocations) + 1, nullptr);
  entryIndex.filedAs.resize(static_cast<size_t>(NumConfigLocations) + 1);
  entryIndex.nextFiled.assign(static_cast<size_t>(NumConfigLocations) + 1, 0);
  if (ConfigLocations)
    for (SInt16 k = 1; k <= NumConfigLocations; k++) Examine(k);
  NoteLayout();
  entryIndex.valid = true;
}

bool LayoutAsKept() { return entryIndex.layout == ScriptLayout::Now(); }

// Runs `work` on the index; one that cannot be had is forgotten, and the
// walk answers until it is built again.
template <typename Work>
bool Kept(Work work) {
  try {
    work();
    return true;
  } catch (const std::bad_alloc&) {
    entryIndex = Index{};
    return false;
  }
}

// The index brought up to date: built when it is not valid or the layout
// changed behind its back, the watched slots read again.
bool Current() {
  return Kept([] {
    if (!entryIndex.valid || !LayoutAsKept()) Build();
    for (size_t i = 0; i < entryIndex.watched.size();) {
      SInt16 k = entryIndex.watched[i];
      SInt16 slot = k <= NumConfigLocations ? ConfigLocations[k] : -1;
      char* now = slot >= 0 && slot < NumConfigStrings ? ConfigStrings[slot] : nullptr;
      if (now != entryIndex.seen[static_cast<size_t>(k)]) Examine(k);
      if (now || slot < 0) {
        entryIndex.watched[i] = entryIndex.watched.back();
        entryIndex.watched.pop_back();
      } else {
        i++;
      }
    }
  });
}

// The names under which a string defining `keyword` is filed: the keyword
// itself and each of its beginnings that a quote, separator or colon ends.
template <typename Visit>
void ForEachFiling(const char* keyword, size_t length, Visit visit) {
  for (size_t n = 1; n <= length; n++) {
    if (n < length && !EndsShorterName(keyword[n])) continue;
    auto it = entryIndex.byName.find(std::string_view(keyword, n));
    if (it != entryIndex.byName.end()) visit(it->second);
  }
}

template <typename Visit>
void ForEachFiled(SInt16 head, Visit visit) {
  for (SInt16 k = head; k != 0; k = entryIndex.nextFiled[static_cast<size_t>(k)]) visit(k);
}

struct Found {
  SInt16 index = 0;
  SInt16 slot = SHRT_MAX;
  const char* text = nullptr;
};

Found FirstDefinition(const char* keyword, size_t length) {
  // Strings replaced since they were read are read again first. Without
  // any, the filings stay as this walk found them and are not looked up
  // again.
  std::vector<SInt16> stale;
  constexpr size_t kKeptFilings = 4;
  SInt16 filings[kKeptFilings];
  size_t filingCount = 0;
  bool allKept = true;
  ForEachFiling(keyword, length, [&](SInt16 head) {
    if (filingCount < kKeptFilings)
      filings[filingCount++] = head;
    else
      allKept = false;
    ForEachFiled(head, [&](SInt16 k) {
      SInt16 slot = ConfigLocations[k];
      char* now = slot >= 0 && slot < NumConfigStrings ? ConfigStrings[slot] : nullptr;
      if (now != entryIndex.seen[static_cast<size_t>(k)]) stale.push_back(k);
    });
  });
  for (SInt16 k : stale) Examine(k);
  Found best;
  auto consider = [&](SInt16 head) {
    ForEachFiled(head, [&](SInt16 k) {
      SInt16 slot = ConfigLocations[k];
      if (slot < 0 || slot >= NumConfigStrings || slot >= best.slot || !Looked(slot)) return;
      const char* s = ConfigStrings[slot];
      if (!IsConfigString(s)) return;
      if (const char* text = EntryTextOf(s, keyword, length)) best = Found{k, slot, text};
    });
  };
  if (stale.empty() && allKept) {
    for (size_t i = 0; i < filingCount; i++) consider(filings[i]);
  } else {
    ForEachFiling(keyword, length, consider);
  }
  return best;
}

// The slot of the first pending include the walk reads before slot
// `before`, or -1; `passed` are those it read without result.
SInt16 FirstPendingInclude(SInt16 before, const std::vector<SInt16>& passed) {
  SInt16 first = -1;
  for (size_t i = 0; i < entryIndex.pending.size();) {
    SInt16 k = entryIndex.pending[i];
    SInt16 slot = k <= NumConfigLocations ? ConfigLocations[k] : -1;
    if (slot < 0 || slot >= NumConfigStrings || ConfigStrings[slot] != kPendingIncludeMark) {
      entryIndex.pending[i] = entryIndex.pending.back();
      entryIndex.pending.pop_back();
      continue;
    }
    if (slot < before && (first < 0 || slot < first) && ReadsPendingInclude(slot) &&
        std::find(passed.begin(), passed.end(), slot) == passed.end())
      first = slot;
    i++;
  }
  return first;
}

}  // namespace

bool IsIncludeString(const char* s) {
  return IsConfigString(s) && s[0] == '#' && (StartsWithKeyword(s, __NINCLUDE) || StartsWithKeyword(s, __NRINCLUDE));
}

const char* EntryTextOf(const char* s, const char* keyword, size_t klen) {
  const char* p = NameStart(s);
  if (strincmp_2(p, keyword, static_cast<SInt32>(klen)) != 0) return nullptr;
  // The folded compare stops at a shorter text's end.
  if (strnlen(p, klen) < klen) return nullptr;
  if (!EndsAName(p, klen)) return nullptr;
  const char* colon = std::strchr(p + klen, ':');
  if (!colon) return p + klen + std::strlen(p + klen);
  return colon[1] ? colon + 2 : colon + 1;
}

void EntryIndexForget() { entryIndex.valid = false; }

void EntryIndexInserted(SInt16 first, SInt16 count) {
  if (!entryIndex.valid) return;
  const ScriptLayout& was = entryIndex.layout;
  if (was.numStrings + count != NumConfigStrings || was.numLocations + count != NumConfigLocations ||
      was.script != currentScript) {
    EntryIndexForget();
    return;
  }
  Kept([&] {
    for (SInt16 k = first; k < first + count; k++) {
      Examine(k);
      entryIndex.watched.push_back(k);
    }
    NoteLayout();
  });
}

void EntryIndexRemoved(SInt16 k) {
  if (!entryIndex.valid || k < 1 || static_cast<size_t>(k) >= entryIndex.seen.size()) return;
  Unfile(k);
  entryIndex.seen[static_cast<size_t>(k)] = nullptr;
}

void EntryIndexReplaced(SInt16 k) {
  if (!entryIndex.valid || k < 1 || k > NumConfigLocations) return;
  // Told, it need not be watched any more.
  std::erase(entryIndex.watched, k);
  Kept([&] { Examine(k); });
}

void EntryIndexStringsRemoved(SInt16 count) {
  if (!entryIndex.valid) return;
  const ScriptLayout& was = entryIndex.layout;
  if (was.numStrings - count != NumConfigStrings || was.numLocations != NumConfigLocations ||
      was.script != currentScript) {
    EntryIndexForget();
    return;
  }
  NoteLayout();
}

SInt16 EntryIndexLookup(const char* keyword, size_t length, const char** text, SInt16* slot) {
  if (!ConfigLocations || !Current()) return PlainLookup(keyword, length, text, slot);
  std::vector<SInt16> passed;
  for (;;) {
    Found found;
    SInt16 include = -1;
    if (!Kept([&] {
          found = FirstDefinition(keyword, length);
          include = FirstPendingInclude(found.slot, passed);
        }))
      return PlainLookup(keyword, length, text, slot);
    if (include >= 0) {
      // The walk would read this include before it got further.
      LoadIncluded(include);
      if (ConfigStrings[include] == kPendingIncludeMark) passed.push_back(include);
      if (!Current()) return PlainLookup(keyword, length, text, slot);
      continue;
    }
    if (!found.text) return 0;
    *text = found.text;
    *slot = found.slot;
    return LocationToIndexOf(found.slot, found.index);
  }
}
