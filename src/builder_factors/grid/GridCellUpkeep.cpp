// Cell-name upkeep (see the header).
#include "builder_factors/grid/GridCellUpkeep.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundations/messages/Messages.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"

namespace {

// Finds the cells stored for a set under "CrossingValues" and rewrites or removes their names when
// the table changes. The walk copies a list of names, follows the table's factor chain through
// each to find the part that belongs to the sought factor or level, and hands that part's offsets
// to an action. A renaming action builds the new name in a string of its own and looks the cell up
// again by its exact old name before changing it.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` begins with `part` ignoring ASCII case.
bool BeginsWith(const char* text, const char* part, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (!text[i] || Fold(text[i]) != Fold(part[i])) return false;
  return true;
}

bool IsWildcard(const char* q) { return q[0] == '_' && q[1] == '_'; }

// A pseudo-factor ("Trials:") has no reference and no component.
bool IsPseudoFactor(const GridItem* x) { return !x->ref; }

// The cell attribute of that exact name, or null when it cannot be found again.
EntryRef* Cell(EntryRef* ref, const std::string& name) {
  EntryRef* cell = LocateAttrib(ref, name.c_str());
  return cell && cell->entry && cell->entry->name && name == cell->entry->name ? cell : nullptr;
}

void Rename(EntryRef* ref, const char* name, std::string renamed) {
  if (EntryRef* cell = Cell(ref, name)) ChangeEntryName(cell, renamed.data());
}

bool Span(const char* name, short start, short end) {
  // The -1, -1 given when no component was sought fails here, so an action that accepts that pair
  // has to test for it first.
  return start >= 0 && end >= start && static_cast<size_t>(end) <= std::strlen(name);
}

}  // namespace

short MakeMatchingName(char* dest, const unsigned char* name) {
  // The name starts with its length byte: "low" gives "low_" and 4. The closing underscore keeps
  // level "lo" from matching the start of "low_".
  const short n = name[0];
  std::memcpy(dest, name + 1, static_cast<size_t>(n));
  dest[n] = '_';
  dest[n + 1] = 0;
  return static_cast<short>(n + 1);
}

char* CheckMatchForLevel(GridItem* grid, char* name, ColumnRec* find, GridItem* gfind, char** start, char** end) {
  char* q = name;
  char component[258];
  // `q` is the read position, and each factor takes its component off the front. With factors
  // low/high and red/blue, a search of "low_red_" for the second gives start 4 and end 8; in
  // "__red_" it gives 2 and 6. A result that is not null does not prove the component was met, so
  // callers test both pointers too.
  for (GridItem* x = grid; x; x = x->next) {
    if (x == gfind) *start = q;
    if (IsPseudoFactor(x)) {
      if (x == gfind) {
        *end = q;
        return q;
      }
      continue;
    }
    // Tested before the sought level, so a cell with a wildcard for that level's factor leaves
    // `start` and `end` unset and is passed over.
    if (IsWildcard(q)) {
      if (x == gfind) {
        *end = *start + 2;
        return *end;
      }
      q += 2;
      continue;
    }
    if (find && x == find->owner) {
      const short n = MakeMatchingName(component, find->name);
      if (!BeginsWith(q, component, static_cast<size_t>(n))) return nullptr;
      *start = q;
      q += n;
      // Nested components belong to the level's span, so its end is taken after them. They are
      // read with a pair of their own to leave the caller's `start` alone.
      char *s = nullptr, *e = nullptr;
      if (find->subs && !(q = CheckMatchForLevel(find->subs, q, nullptr, nullptr, &s, &e))) return nullptr;
      *end = q;
      return q;
    }
    bool matched = false;
    for (ColumnRec& col : x->columns) {
      // A pseudo-level's component is the wildcard, which is not here: the
      // text names nothing of this factor and is left for the next one.
      if (col.not_here) break;
      const short n = MakeMatchingName(component, col.name);
      if (!BeginsWith(q, component, static_cast<size_t>(n))) continue;
      q += n;
      if (col.subs && !(q = CheckMatchForLevel(col.subs, q, find, gfind, start, end))) return nullptr;
      if (x == gfind) *end = q;
      matched = true;
      break;
    }
    // A sought factor whose component names none of its levels: no match,
    // so nothing is cut at a guessed place.
    if (!matched && x == gfind) return nullptr;
    if (matched && *start && *end) return q;
  }
  return q;
}

void ForAllMatchingAttribsDo(GridData* rec, ColumnRec* col, GridItem* grid, MatchActionProc Proc, LogicalAddress data) {
  if (!rec || !rec->ref || !Proc) return;
  EntryRef* values = LocateAttrib(rec->ref, "CrossingValues");
  if (!values) return;
  const std::string prefix = std::string(rec->setName) + "_";
  std::vector<std::string> names;  // one list for every attribute
  for (SInt16 o = 0; EntryRef* object = LocateIndexedAttrib(values, o); o++) {
    for (SInt16 a = 0; EntryRef* attrib = LocateIndexedAttrib(object, a); a++) {
      // Copied first: the actions rename and remove cells of this list.
      names.clear();
      for (SInt16 c = 0; EntryRef* cell = LocateIndexedAttrib(attrib, c); c++)
        if (cell->entry && cell->entry->name) names.emplace_back(cell->entry->name);
      for (std::string& n : names) {
        // Offsets are passed as shorts, which bounds the length. The underscore in the prefix
        // keeps set "Ab" from taking the cells of "Abc".
        if (n.size() > 32767 || !BeginsWith(n.c_str(), prefix.c_str(), prefix.size())) continue;
        char* full = n.data();
        if (col || grid) {
          char *start = nullptr, *end = nullptr;
          if (CheckMatchForLevel(rec->top, full + prefix.size(), col, grid, &start, &end) && start && end)
            Proc(attrib, full, static_cast<short>(start - full), static_cast<short>(end - full), data);
        } else {
          Proc(attrib, full, -1, -1, data);
        }
      }
    }
  }
}

void AddWildCardForFactor(EntryRef* ref, char* name, short start, short end) {
  std::string renamed = name;
  // With a span the wildcard goes right behind that component: "S_low_red_" with 2 to 6 becomes
  // "S_low___red_".
  if (start == -1)
    renamed += "__";
  else if (Span(name, start, end))
    renamed.insert(static_cast<size_t>(end), "__");
  else
    return;
  Rename(ref, name, std::move(renamed));
}

void RemoveValuesForFactor(EntryRef* ref, char* name, short start, short end) {
  if (!Span(name, start, end)) return;
  // A wildcard ties the cell to no level, so only its two characters go and the cell stays. The
  // first character is tested because a one-letter level such as "a_" is two long as well.
  if (end == start + 2 && name[start] == '_') {
    std::string renamed = name;
    renamed.erase(static_cast<size_t>(start), 2);
    Rename(ref, name, std::move(renamed));
  } else if (Cell(ref, name)) {
    KillAttribType(ref, name);
  }
}

void RearrangeValueName(EntryRef* ref, char* name, short start, short end, RearrangeRec* rrec) {
  if (!rrec || !rrec->rec || !Span(name, start, end)) return;
  GridData* g = rrec->rec->grid;
  const size_t p = std::strlen(g->setName) + 1;
  if (std::strlen(name) < p) return;
  char *ts = nullptr, *te = nullptr;
  if (!CheckMatchForLevel(g->top, name + p, nullptr, rrec->to, &ts, &te) || !ts || !te) {
    AssertFailure("the target factor's component is in the cell name", __LINE__, __FILE__);
    return;
  }
  const std::string n = name;
  const auto s = static_cast<size_t>(start), e = static_cast<size_t>(end);
  const auto t0 = static_cast<size_t>(ts - name), t1 = static_cast<size_t>(te - name);
  // Overlapping components (one nested in the other) cannot change places.
  if (!(e <= t0 || t1 <= s)) return;
  // In "S_a_b_c_", moving a_ (2 to 4) to c_ (6 to 8) gives "S_b_c_a_", and moving c_ to a_ gives
  // "S_c_a_b_".
  const std::string renamed =
      s < t0 ? n.substr(0, s) + n.substr(e, t1 - e) + n.substr(s, e - s) + n.substr(t1)   // right: after the target
             : n.substr(0, t0) + n.substr(s, e - s) + n.substr(t0, s - t0) + n.substr(e);  // left: before it
  Rename(ref, name, std::move(renamed));
}

void ChangeLevelNameInAttribs(EntryRef* ref, char* name, short start, short, TokCountPair* pair) {
  if (!pair || !pair->oldname || !pair->name || start < 0) return;
  const size_t old = std::strlen(pair->oldname), len = std::strlen(name);
  if (static_cast<size_t>(start) + old > len) return;
  // Cuts by the old name's length, not by the end offset, because that span also holds the
  // underscore and nested components, which must stay. The old text is not compared, so a cell
  // spelled in another case is renamed too.
  std::string renamed = std::string(name, static_cast<size_t>(start)) + pair->name + (name + start + old);
  Rename(ref, name, std::move(renamed));
}

void DeleteValueAttributeInSet(EntryRef* ref, char* name) {
  if (Cell(ref, name)) KillAttribType(ref, name);
}
