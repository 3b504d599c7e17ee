// Time strings of movie attributes, conditions and actions ("m:1,s:30"),
// and the lookup of movie stimuli by their tags.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "stimuli/movie/MovieDevice.h"

namespace {

struct TimeUnit {
  const char* name;
  SInt64 ms;
};
constexpr TimeUnit kUnits[] = {{"h", 3600000}, {"m", 60000}, {"s", 1000}, {"ms", 1}};

// The leading decimal integer of `text`; false when there is none.
bool LeadingInteger(const char* text, SInt64* value) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE) return false;
  *value = v;
  return true;
}

// Adds one "unit:value" field to `*sum`; false when it is not one.
bool AddField(const std::string& field, char unitSeparator, SInt64* sum) {
  const size_t colon = field.find(unitSeparator);
  if (colon == std::string::npos || colon + 1 >= field.size()) return false;
  const std::string unit = field.substr(0, colon);
  SInt64 value = 0;
  if (!LeadingInteger(field.c_str() + colon + 1, &value) || value < 0) return false;
  for (const TimeUnit& u : kUnits) {
    if (unit != u.name) continue;
    // A sum past the largest long is no time.
    if (value > (INT32_MAX - *sum) / u.ms) return false;
    *sum += value * u.ms;
    return true;
  }
  return false;
}

}  // namespace

SInt16 GetTimeFromString(const char* str, SInt32* time, const char* delimiters) {
  if (!str || !time) return -1;
  const char fieldSeparator = delimiters && delimiters[0] ? delimiters[0] : ',';
  const char unitSeparator = delimiters && delimiters[0] && delimiters[1] ? delimiters[1] : ':';
  SInt64 sum = 0;
  int fields = 0;
  const std::string text = str;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(fieldSeparator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      if (!AddField(text.substr(start, end - start), unitSeparator, &sum)) return 1;
      ++fields;
    }
    start = end + 1;
  }
  if (fields == 0) return 1;
  *time = static_cast<SInt32>(sum);
  return 0;
}

SInt16 getMovieByTag(ZYMList list, const char* tag) {
  if (!list || !tag || !tag[0]) return -1;
  // Searched by hand, so the list's own compare procedure stays as it is.
  for (SInt16 i = 0; i < list->count; ++i) {
    const auto* m = static_cast<const MMovieStr*>(GetFromList(list, i));
    if (m->tag[0] && std::strncmp(m->tag, tag, kMovieTagLength) == 0) return i;
  }
  return -1;
}

bool movieTagExist(ZYMList list, const char* tag) { return getMovieByTag(list, tag) >= 0; }
