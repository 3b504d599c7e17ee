// The stored layout: what the service writes reads back the same, the bytes
// are the classic layout, and damaged files are refused without reading
// out of bounds.
#include <random>

#include "ResourceTestSupport.h"
#include "platform/resources/ResourceFormat.h"

namespace {

// Checks the stored form of resource files in both directions: files written by the service are
// read back and compared with a map worked out by hand, and damaged images go to the parser and to
// the opening call. SmallFile builds the shared valid image, and the damage tests change fresh
// copies of it. Get32, Put32 and Put16 handle its big-endian fields without checking bounds, so
// callers pass positions inside the vector. Positions in the map are added to the map offset,
// which is read from header byte 4.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
// Shifts by 24, 16, 8 and 0 put the high byte first: 0x00100000 is stored as 00 10 00 00.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// Stores the low 16 bits and drops the rest.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// Two types, one named resource, one with attributes: small enough to
// decode by hand.
std::vector<uint8_t> SmallFile() {
  std::vector<uint8_t> bytes;
  const std::vector<uint8_t> hello = Bytes({5, 'H', 'e', 'l', 'l', 'o'});
  const std::vector<uint8_t> ab = BytesOf("ab");
  // The entries point into hello and ab, so both vectors must stay alive and unchanged until the
  // file is built.
  std::vector<ResourceToWrite> rs = {
      {'STR ', 128, true, "Greeting", 0, hello.data(), hello.size()},
      {'TEXT', 200, false, "", resPurgeable, ab.data(), ab.size()},
  };
  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(BuildResourceFile(rs, 0, &bytes), noErr);
  return bytes;
}

using ResourceFile = ResourceFolder;

TEST_F(ResourceFile, WrittenFileReadsBackTheSame) {
  // More than 65535 bytes, so a length kept in 16 bits anywhere on the way would show.
  std::vector<uint8_t> big(70000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  const std::vector<Spec> specs = {
      {'STR#', 0, Bytes({0, 1, 2, 'h', 'i'}), "Global Strings"},
      {'STR#', -4000, Bytes({0, 0}), nullptr},
      {'DLOG', 128, BytesOf("dialog bytes"), "Message"},
      {'TEXT', 300, big, "Script.\x8E"},  // Mac Roman é in a name
      {'TEXT', 301, {}, ""},                // empty data, empty name: no name
      {'zzzz', 32767, Bytes({0xFF}), nullptr},
  };
  CreateResFilePath(At("round.rsrc").c_str());
  ASSERT_EQ(ResError(), noErr);
  const SInt16 w = Open("round.rsrc");
  ASSERT_GT(w, 0);
  std::vector<Handle> added;
  for (const Spec& s : specs) added.push_back(Add(s.type, s.id, s.bytes, s.name));
  // Attributes go to the file with the next write.
  SetResAttrs(added[2], resPurgeable | resProtected | resChanged);
  // resChanged is what gets the attributes written, but it is not stored: the values read back
  // below lack it.
  SetResAttrs(added[5], resPreload | resLocked | resSysHeap | resChanged);
  Close(w);
  ASSERT_EQ(ResError(), noErr);

  const SInt16 r = Open("round.rsrc", fsRdPerm);
  ASSERT_GT(r, 0);
  EXPECT_EQ(Count1Types(), 4);
  // Types come back in the order they were first added, not sorted.
  const ResType types[] = {'STR#', 'DLOG', 'TEXT', 'zzzz'};
  for (SInt16 i = 1; i <= 4; ++i) {
    ResType t = 0;
    Get1IndType(&t, i);
    EXPECT_EQ(t, types[i - 1]) << i;
  }
  for (size_t k = 0; k < specs.size(); ++k) {
    const Spec& s = specs[k];
    Handle h = Get1Resource(s.type, s.id);
    ASSERT_NE(h, nullptr) << k;
    SInt16 id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    EXPECT_EQ(id, s.id);
    EXPECT_EQ(type, s.type);
    // A null name and an empty name both read back as an empty string.
    EXPECT_EQ(PStringToString(name), s.name ? std::string(s.name) : "") << k;
    EXPECT_EQ(HandleBytes(h), s.bytes) << k;
    EXPECT_NE(HGetState(h) & kHandleResourceBit, 0);
    EXPECT_EQ(HomeResFile(h), r);
  }
  EXPECT_EQ(GetResAttrs(Get1Resource('DLOG', 128)), resPurgeable | resProtected);
  Handle pre = Get1Resource('zzzz', 32767);
  EXPECT_EQ(GetResAttrs(pre), resPreload | resLocked | resSysHeap);
  EXPECT_NE(HGetState(pre) & kHandleLockedBit, 0) << "a locked resource is loaded locked";
  EXPECT_EQ(Count1Resources('STR#'), 2);
  // The size counts the data alone, without the 4-byte length stored before it.
  EXPECT_EQ(GetResourceSizeOnDisk(Get1Resource('TEXT', 300)), 70000);
}

TEST_F(ResourceFile, LayoutIsTheClassicOne) {
  WriteFile("small.rsrc", SmallFile());
  // Written again by the service, so its own writer is what is checked.
  const SInt16 ref = Open("small.rsrc");
  ASSERT_GT(ref, 0);
  // Marking one resource is enough for the close to write the whole file anew.
  ChangedResource(Get1Resource('STR ', 128));
  Close(ref);
  ASSERT_EQ(ResError(), noErr);
  const std::vector<uint8_t> f = ReadFile("small.rsrc");

  // Header: data at 256, 16 bytes of data, then the map.
  ASSERT_GE(f.size(), 272u);
  EXPECT_EQ(Get32(f, 0), 256u);
  // The data takes 4 + 6 bytes for the string and 4 + 2 for the text, 16 in all, so the map starts
  // at 256 + 16 = 272.
  EXPECT_EQ(Get32(f, 4), 272u);
  EXPECT_EQ(Get32(f, 8), 16u);
  // 28 bytes of map header, 2 for the type count, 2 * 8 for the types, 2 * 12 for the references
  // and 1 + 8 for the name make 79.
  EXPECT_EQ(Get32(f, 12), 79u);
  EXPECT_EQ(f.size(), 272u + 79u);
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 16, f.begin() + 256), std::vector<uint8_t>(240, 0));
  // Data: a 4-byte length before each resource's bytes.
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 256, f.begin() + 272),
            Bytes({0, 0, 0, 6, 5, 'H', 'e', 'l', 'l', 'o', 0, 0, 0, 2, 'a', 'b'}));

  const std::vector<uint8_t> map(f.begin() + 272, f.end());
  // List offsets count from the type list at 28: the first reference list follows the count and
  // two type entries, at 2 + 16 = 18, and the second one 12-byte reference later, at 30. The names
  // begin at 28 + 18 + 24 = 70. The second resource's data is at 10, after the first one's 4 + 6
  // bytes.
  const std::vector<uint8_t> expected = Bytes({
      0, 0, 1, 0, 0, 0, 1, 16, 0, 0, 0, 16, 0, 0, 0, 79,  // copy of the header
      0, 0, 0, 0,                                          // next map
      0, 0,                                                // file reference
      0, 0,                                                // attributes
      0, 28,                                               // type list offset
      0, 70,                                               // name list offset
      0, 1,                                                // two types, less one
      'S', 'T', 'R', ' ', 0, 0, 0, 18,                     // one resource, list at 28 + 18
      'T', 'E', 'X', 'T', 0, 0, 0, 30,
      0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                // ID 128, name at 0, data at 0
      0, 200, 0xFF, 0xFF, resPurgeable, 0, 0, 10, 0, 0, 0, 0,  // no name, data at 10
      8, 'G', 'r', 'e', 'e', 't', 'i', 'n', 'g',
  });
  EXPECT_EQ(map, expected);
}

TEST_F(ResourceFile, EmptyMapFile) {
  CreateResFilePath(At("empty.rsrc").c_str());
  ASSERT_EQ(ResError(), noErr);
  const std::vector<uint8_t> f = ReadFile("empty.rsrc");
  // 256 bytes of header and reserved space, no data, then a 28-byte map header and the 2-byte type
  // count.
  ASSERT_EQ(f.size(), 256u + 30u);
  EXPECT_EQ(Get32(f, 8), 0u);
  EXPECT_EQ(f[256 + 28], 0xFF);  // no types: the count less one is -1
  EXPECT_EQ(f[256 + 29], 0xFF);
  const SInt16 ref = Open("empty.rsrc");
  ASSERT_GT(ref, 0);
  EXPECT_EQ(Count1Types(), 0);
  // An existing file with resources is not created over.
  CreateResFilePath(At("empty.rsrc").c_str());
  EXPECT_EQ(ResError(), dupFNErr);
}

struct Damage {
  const char* what;
  void (*apply)(std::vector<uint8_t>& f);
};

// Each row breaks one thing in SmallFile's image. Relative to the map, 24 is the type list offset,
// 28 the type count, 34 and 36 the first type's resource count and list offset, 48 and 51 the
// first reference's name offset and the high byte of its data offset, and 70 the length of the
// name. These positions depend on SmallFile's two types with one resource each, so a change there
// moves them.
const Damage kDamage[] = {
    {"shorter than a header", [](std::vector<uint8_t>& f) { f.resize(10); }},
    {"map cut short", [](std::vector<uint8_t>& f) { f.pop_back(); }},
    {"data length past the end", [](std::vector<uint8_t>& f) { Put32(f, 8, 0x7FFFFFFF); }},
    {"map offset that wraps", [](std::vector<uint8_t>& f) { Put32(f, 4, 0xFFFFFFF0); }},
    {"map too short for its fields", [](std::vector<uint8_t>& f) { Put32(f, 12, 10); }},
    {"type list offset past the map", [](std::vector<uint8_t>& f) { Put16(f, Get32(f, 4) + 24, 0xFFF0); }},
    {"more types than the map holds", [](std::vector<uint8_t>& f) { Put16(f, Get32(f, 4) + 28, 0x7FFF); }},
    {"reference list past the map", [](std::vector<uint8_t>& f) { Put16(f, Get32(f, 4) + 36, 0xFF00); }},
    {"more references than the map holds", [](std::vector<uint8_t>& f) { Put16(f, Get32(f, 4) + 34, 0x0100); }},
    {"name offset past the map", [](std::vector<uint8_t>& f) { Put16(f, Get32(f, 4) + 48, 0x4000); }},
    {"name longer than the map", [](std::vector<uint8_t>& f) { f[Get32(f, 4) + 70] = 200; }},
    {"data offset past the data", [](std::vector<uint8_t>& f) { f[Get32(f, 4) + 51] = 0x7F; }},
    {"resource longer than the data", [](std::vector<uint8_t>& f) { Put32(f, 256, 0x00100000); }},
};

TEST_F(ResourceFile, DamagedFilesAreRefused) {
  for (const Damage& d : kDamage) {
    std::vector<uint8_t> f = SmallFile();
    d.apply(f);
    ResourceMap map;
    EXPECT_EQ(ParseResourceFile(f.data(), f.size(), &map), mapReadErr) << d.what;
    WriteFile("bad.rsrc", f);
    // A refused opening must leave the current file as it was, so it is noted just before.
    const SInt16 before = CurResFile();
    EXPECT_EQ(OpenResFilePath(At("bad.rsrc").c_str(), fsRdPerm), -1) << d.what;
    EXPECT_EQ(ResError(), mapReadErr) << d.what;
    EXPECT_EQ(CurResFile(), before);
  }
}

TEST_F(ResourceFile, OpeningErrors) {
  WriteFile("zero.rsrc", {});
  EXPECT_EQ(OpenResFilePath(At("zero.rsrc").c_str(), fsRdPerm), -1);
  // A file with no bytes at all has its own error, while a 10-byte one in the table above gives
  // mapReadErr.
  EXPECT_EQ(ResError(), eofErr);
  EXPECT_EQ(OpenResFilePath(At("missing.rsrc").c_str(), fsRdPerm), -1);
  EXPECT_EQ(ResError(), fnfErr);
  EXPECT_EQ(OpenResFilePath(dir.c_str(), fsRdPerm), -1);
  EXPECT_NE(ResError(), noErr);
}

// Random damage to a valid file: whatever the reader accepts lies inside
// the file, and nothing reads outside it (the sanitizers watch).
TEST_F(ResourceFile, RandomDamageNeverReadsOutOfBounds) {
  const std::vector<uint8_t> valid = SmallFile();
  const uint32_t mapOff = Get32(valid, 4);
  // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 rng(20240611);
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> f = valid;
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes; ++c) {
      // Two picks in ten hit the 16 header bytes and six the map, where the offsets and counts
      // are; the last two fall anywhere in the file.
      const uint32_t pick = rng() % 10;
      size_t at;
      if (pick < 2) {
        at = rng() % 16;
      } else if (pick < 8) {
        at = mapOff + rng() % (f.size() - mapOff);
      } else {
        at = rng() % f.size();
      }
      // A third of the changes write 0xFF, which tends to make offsets and lengths very large.
      f[at] = static_cast<uint8_t>(rng() % 3 == 0 ? 0xFF : rng());
    }
    // About one file in eight is also cut, to a length from 0 to one less than it had.
    if (rng() % 8 == 0) f.resize(rng() % f.size());
    ResourceMap map;
    if (ParseResourceFile(f.data(), f.size(), &map) != noErr) continue;
    ++accepted;
    for (const ResourceMapEntry& e : map.entries) {
      // Added in 64 bits, because a 32-bit sum could wrap and pass the check.
      ASSERT_LE(uint64_t{e.dataOffset} + e.dataLength, f.size());
      ASSERT_LE(e.name.size(), 255u);
    }
    // Goes through a real file in one round of 25 to keep the test quick; parsing from memory
    // covers the others.
    if (round % 25 == 0) {
      WriteFile("fuzz.rsrc", f);
      const SInt16 ref = OpenResFilePath(At("fuzz.rsrc").c_str(), fsRdPerm);
      if (ref > 0) {
        for (SInt16 t = 1; t <= Count1Types(); ++t) {
          ResType type;
          Get1IndType(&type, t);
          for (SInt16 i = 1; i <= Count1Resources(type); ++i) {
            Handle h = Get1IndResource(type, i);
            if (h) ReleaseResource(h);
          }
        }
        CloseResFile(ref);
      }
    }
  }
  // Without an accepted file, the bounds checks above would never have run.
  EXPECT_GT(accepted, 0) << "the mutations should leave some files readable";
}

}  // namespace
