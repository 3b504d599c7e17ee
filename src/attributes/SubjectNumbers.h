// What the subject-number editors share: the group names "GroupSpecs" gives
// for matching and the subject names met while reading the LOG.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

// 0 for "SubjectNumber" and "RunNumber" (any case), which do not define a group; else 1.
SInt16 MatchableSpec(const char* string);

using SubjectList = std::vector<std::string>;

// With `new_name`: its first field becomes the current subject's name and
// the immediate warning may come again; result 0. Otherwise `comp_line` is
// a LOG line starting a subject's record: its name goes into `subjects`
// unless there already (`*first` tells which), and the result is 1 when it
// is the current subject (any case).
SInt16 subect_name_comp(const char* new_name, const char* comp_line, SubjectList* subjects, SInt16* first);

// A token is false when it is the false word (any case) or exactly "0".
bool IsFalseToken(const char* text);

// A text read as a 16-bit number, 0 when it is none.
SInt16 ReadShort(const std::string& text);
