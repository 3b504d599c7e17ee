// Writes compiled experiment files for the tests, field by field in the
// stored layout and apart from the reader (nothing in the program writes
// them). A `FileImage` describes the experiment; `Bytes` lays it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ims_file {

using Bytes = std::vector<uint8_t>;

// The high byte goes first and only the low 16 bits are kept: -1 becomes FF FF, and 70000 would be
// stored as 4464.
inline void Put16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  b.push_back(static_cast<uint8_t>(v & 0xFF));
}
// The cast to unsigned keeps the low 32 bits, so -1 becomes FF FF FF FF, and the shifts 24, 16, 8,
// 0 then append the highest byte first.
inline void Put32(Bytes& b, int64_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(u >> s));
}
// Overwrites in place instead of appending, so `at` and `at + 1` must already lie inside the
// buffer.
inline void Set16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v & 0xFF);
}
inline void Set32(Bytes& b, size_t at, int64_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (24 - 8 * i));
}

// The 26-byte list header after its length word; `flags` as stored.
inline void Header(Bytes& b, int count, int flags, int size, int64_t longVal) {
  // 26 counts the fields that follow and not this word itself: five shorts and four longs, 10 +
  // 16. A field added here must change it.
  Put32(b, 26);
  Put16(b, count);
  // The flags sit in the top six bits of the word. For `Strings`, 0x08 | 0x20 is 0x28, stored as
  // 0xA000; a flag above 0x3F would be cut off by `Put16`.
  Put16(b, flags << 10);
  Put32(b, 0);
  Put16(b, size);
  Put32(b, longVal);
  Put32(b, 0);
  Put32(b, 0);
  Put16(b, 10);  // growth step
  Put16(b, 0);   // no free slots
}

// The archive of a C-string list.
inline Bytes Strings(const std::vector<std::string>& items) {
  Bytes text, b;
  std::vector<int64_t> offsets;
  for (const std::string& s : items) {
    // Taken before the text is appended, so it is where the item starts. {"START", "Word"} gives
    // offsets 0 and 6 and 11 bytes of text, the terminators included.
    offsets.push_back(static_cast<int64_t>(text.size()));
    text.insert(text.end(), s.begin(), s.end());
    text.push_back(0);
  }
  // The element size is 4 because the list's own elements are the offsets; the text follows them
  // as a separate block, whose length is stored both here and just before the block.
  Header(b, static_cast<int>(items.size()), 0x08 | 0x20, 4, static_cast<int64_t>(text.size()));
  Put32(b, static_cast<int64_t>(items.size() * 4));
  for (int64_t o : offsets) Put32(b, o);
  Put32(b, static_cast<int64_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

// The archive of a list of arrays of shorts, each a block stored as its
// length in bytes and big-endian values.
inline Bytes IndexArrays(const std::vector<std::vector<int>>& arrays) {
  Bytes text, b;
  std::vector<int64_t> offsets;
  for (const auto& a : arrays) {
    offsets.push_back(static_cast<int64_t>(text.size()));
    // The length counts the values' bytes and not itself: {{0}} becomes 00 02 00 00 at offset 0,
    // and an empty array would still take its two length bytes.
    Put16(text, static_cast<int>(a.size() * 2));
    for (int v : a) Put16(text, v);
  }
  Header(b, static_cast<int>(arrays.size()), 0x08, 4, static_cast<int64_t>(text.size()));
  Put32(b, static_cast<int64_t>(arrays.size() * 4));
  for (int64_t o : offsets) Put32(b, o);
  Put32(b, static_cast<int64_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

// The archive of a structure list whose records are already laid out.
inline Bytes Records(int size, const std::vector<Bytes>& records) {
  // Unlike the two writers above, this one has no offsets and no text block: the records
  // themselves are the elements.
  Bytes b;
  Header(b, static_cast<int>(records.size()), 0, size, 0);
  Put32(b, static_cast<int64_t>(records.size()) * size);
  for (const Bytes& r : records) {
    b.insert(b.end(), r.begin(), r.end());
    // A record must not be longer than `size`, since the subtraction is unsigned and would wrap.
    // The record writers below give 8, 11, 23, 25 and 40 bytes, the sizes `FileImage` passes, so
    // there nothing is added.
    b.resize(b.size() + (size - r.size()), 0);  // an even-rounded size pads
  }
  return b;
}

inline Bytes Trial(int number, int rec, int firstEvent, int status = 0) {
  Bytes b;
  Put16(b, number);
  Put16(b, rec);
  Put16(b, firstEvent);
  Put16(b, status);
  return b;
}

// Eleven bytes, an odd size because the flags take a single byte. A field added here must also
// change the 11 given to `Records`.
inline Bytes TrialRecord(int numEvents, int condition, int64_t minLoad, int actions, int flags = 0) {
  Bytes b;
  Put16(b, numEvents);
  Put16(b, condition);
  Put32(b, minLoad);
  Put16(b, actions);
  b.push_back(static_cast<uint8_t>(flags));
  return b;
}

inline Bytes Event(int status, int number, int rec, int64_t duration, int flags = 0) {
  Bytes b;
  Put16(b, status);
  Put16(b, number);
  Put16(b, rec);
  Put32(b, 0x11111111);  // stimulus
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, duration);
  b.push_back(static_cast<uint8_t>(flags));
  return b;
}

// Designated initialisers such as {.name = 1, .onsetRef = 0} must follow the order of declaration,
// so moving a member can stop the tests from compiling.
struct EventFields {
  int name = -1, tag = -1;
  int64_t type = -1, loadTime = 0;
  int onsetRef = -1, endRef = -1, clearTypeIndex = -1, durationIndex = -1, actions = -1, clearType = 0;
  int flags = 0;
};

inline Bytes EventRecord(const EventFields& f) {
  Bytes b;
  Put16(b, f.name);
  Put16(b, f.tag);
  Put32(b, f.type);
  Put32(b, f.loadTime);
  Put16(b, f.onsetRef);
  Put16(b, f.endRef);
  Put16(b, f.clearTypeIndex);
  Put16(b, f.durationIndex);
  Put16(b, f.actions);
  Put16(b, f.clearType);
  b.push_back(static_cast<uint8_t>(f.flags));
  return b;
}

// The members are not in stored order: `address` is declared last, yet `ActionRecord` writes it
// first, second and again before `start`.
struct ActionFields {
  int name = -1, paramc = 0, paramInd = -1, paramInfo = -1, eventRefIndex = -1, putUpBy = -1, eventRef = -1;
  int instances = 1, maskIndices = -1, numMasks = 0;
  int64_t start = -1, end = -1;
  int64_t address = 0;  // written into every address-valued field
};

inline Bytes ActionRecord(const ActionFields& f) {
  Bytes b;
  Put32(b, f.address);
  Put32(b, f.address);
  Put16(b, f.name);
  Put16(b, f.paramc);
  Put16(b, f.paramInd);
  Put16(b, f.paramInfo);
  Put16(b, f.eventRefIndex);
  Put16(b, f.putUpBy);
  Put16(b, f.eventRef);
  Put16(b, f.instances);
  Put16(b, f.maskIndices);
  Put16(b, f.numMasks);
  Put32(b, f.address);
  Put32(b, f.start);
  Put32(b, f.end);
  return b;
}

// Offsets in the file of the experiment record's fields.
constexpr size_t kRecordAt = 4;
// Positions count from the start of the file, hence the 4 bytes of the version before the record.
// `Layout` uses the same numbers without that 4, so a field that moves must be changed in both
// places.
constexpr size_t kFlagsAt = kRecordAt + 0;
constexpr size_t kLogFileAt = kRecordAt + 342;
constexpr size_t kInstructionAt = kRecordAt + 604;
constexpr size_t kNumRestsAt = kRecordAt + 652;
constexpr size_t kRestPeriodAt = kRecordAt + 654;
constexpr size_t kTitleAt = kRecordAt + 658;

// The defaults describe one runnable trial, and the archives refer to each other by index. A test
// that replaces one archive must keep the indexes in the others within its range.
struct FileImage {
  int64_t version = 0x00070000;
  int flags = -1, logFile = -1, instruction = -1, debrief = -1, numRests = 0;
  int64_t restPeriod = 0;
  std::string scriptName = "Script";
  std::string title = "Lexical Decision";
  std::vector<std::string> devices;
  // The fifteen archives in the file's order.
  Bytes eventNames = Strings({"START", "Word"});
  Bytes conditionNames = Strings({"Easy"});
  Bytes eventRefStrings = Strings({"START"});
  Bytes flagStrings = Strings({"Preload"});
  Bytes paramStrings = Strings({"EndTrial"});
  Bytes paramIndexLists = IndexArrays({{0}});
  Bytes fileNames = Strings({"Lex.LOG", "Intro"});
  Bytes keyMaskArrays = IndexArrays({});
  Bytes trialRecs = Records(11, {TrialRecord(0, -1, 0, -1), TrialRecord(0, -1, 0, -1), TrialRecord(2, 0, 100, 0)});
  Bytes events = Records(23, {Event(0, 0, 0, 0), Event(0, 1, 1, 500)});
  Bytes eventRecs = Records(25, {EventRecord({}), EventRecord({.name = 1, .onsetRef = 0})});
  Bytes eventIndexArrays = IndexArrays({});
  Bytes actions = Records(40, {ActionRecord({.name = 0, .paramInd = 0})});
  Bytes actionIndexArrays = IndexArrays({{0}});
  Bytes resourceFiles = Strings({});
  // Trial number 1 uses trial record 2, the one with two events, and starts at event 0, so it
  // takes both entries of `events`.
  Bytes trials = Records(8, {Trial(1, 2, 0)});
  Bytes deviceSections;  // after the trial list

  // The pointers lead into this image, so they hold only while it lives and a change made through
  // them shows in the next `Layout`.
  std::vector<Bytes*> Archives() {
    return {&eventNames,   &conditionNames,  &eventRefStrings,  &flagStrings,       &paramStrings,
            &paramIndexLists, &fileNames,    &keyMaskArrays,    &trialRecs,         &events,
            &eventRecs,    &eventIndexArrays, &actions,         &actionIndexArrays, &resourceFiles};
  }

  Bytes Layout() {
    Bytes b;
    Put32(b, version);
    // 658 bytes end exactly where the title's length word begins, at `kTitleAt` once the version
    // is counted.
    Bytes rec(658, 0);
    Set16(rec, 0, flags);
    for (size_t i = 4; i < 80; ++i) rec[i] = 0xEE;  // addresses mean nothing
    // No terminator is written: the zero fill supplies it. The name has 256 bytes before the next
    // field at 336, so it must stay shorter than that.
    for (size_t i = 0; i < scriptName.size(); ++i) rec[80 + i] = static_cast<uint8_t>(scriptName[i]);
    Set32(rec, 80 + 256, 7);
    Set16(rec, 80 + 260, -1);
    Set16(rec, 342, logFile);
    Set16(rec, 604, instruction);
    Set16(rec, 606, debrief);
    Set16(rec, 652, numRests);
    Set32(rec, 654, restPeriod);
    b.insert(b.end(), rec.begin(), rec.end());
    Put16(b, static_cast<int>(title.size()));
    b.insert(b.end(), title.begin(), title.end());
    auto list = [&b](const Bytes& a) {
      // The length word counts the whole archive, header included, and not itself.
      Put32(b, static_cast<int64_t>(a.size()));
      b.insert(b.end(), a.begin(), a.end());
    };
    // The device list comes before the fifteen archives and the trials come last, so a file cut
    // near its end still has its devices complete.
    list(Strings(devices));
    for (Bytes* a : Archives()) list(*a);
    list(trials);
    // Appended raw, without the length word that `list` puts before an archive.
    b.insert(b.end(), deviceSections.begin(), deviceSections.end());
    return b;
  }
};

}  // namespace ims_file
