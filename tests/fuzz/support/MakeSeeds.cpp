// fuzz_seeds OUT ROOT RESOURCE-FILE...: the seed inputs of every target,
// one folder each under OUT, from the project's own files: resource files
// (the application's and the compiled fixture descriptions) taken apart by
// type, the picture, icon and script fixtures under ROOT/tests, and a few
// stored forms written here with the program's own writers (list archives,
// AppleDouble sidecars).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundations/lists/ListUtils.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceFormat.h"
#include "support/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Turns project files and a few lists and sidecars built in memory into seed files, one folder per
// target. Every producer ends in Seed, which writes below g_out and adds to g_written, so main
// must set g_out before calling any of them. Resource files come first, then fixtures, list
// archives and sidecars. A resource file that does not parse, or a seed that cannot be written,
// ends the program with status 1.
fs::path g_out;
int g_written = 0;

// A file that cannot be opened gives empty bytes rather than an error, so callers see it as an
// empty file.
Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A name used again within a target replaces the earlier file, yet both writes are counted.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(g_out / target);
  std::ofstream out(g_out / target / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
    exit(1);
  }
  ++g_written;
}

// Takes the high byte first and replaces what is not a letter or digit, so the type can go into a
// file name: 'ICN#' becomes ICN_.
std::string TypeName(ResType t) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((t >> shift) & 0xFF);
    s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return s;
}

// Targets that take one resource's bytes, by type.
const std::multimap<ResType, std::string> kPayloadTargets = {
    {'WIND', "window"}, {'CNTL', "control"}, {'MENU', "menu"},          {'CURS', "cursor"},
    {'cicn', "color_icon"}, {'crsr', "color_cursor"}, {'ICON', "icon"}, {'ICN#', "icon"},
    {'ics#', "icon"},   {'STR ', "strings"}, {'STR#', "strings"},       {'PICT', "picture"},
    {'PICT', "picture_stream"},
};

// Targets that take a resource file: the types they read, and those of
// them that make a file worth a seed.
struct FileTarget {
  // A file holding 'MENU' but no 'MBAR' gives no menu_bar seed, since only wanted types justify
  // one; once one is present, everything in reads is copied.
  std::set<ResType> reads, wanted;
};
const std::map<std::string, FileTarget> kFileTargets = {
    {"dialog", {{'DLOG', 'DITL', 'ALRT', 'CNTL', 'cicn', 'ICON', 'PICT'}, {'DLOG', 'DITL', 'ALRT'}}},
    {"menu_bar", {{'MBAR', 'MENU'}, {'MBAR'}}},
    {"icon_family", {{'ICN#', 'ics#', 'icl4', 'icl8', 'ics4', 'ics8'}, {'ICN#', 'ics#'}}},
    {"designer_catalogue",
     {{'evnt', 'othr', 'expa', 'attr', 'actn', 'inpt', 'timr', 'dfil', 'ordr', 'dele', 'eflg', 'tmnu', 'imnu', 'MENU'},
      {'evnt', 'actn', 'tmnu'}}},
};

// Seeds one file at three levels: whole, as the bare bytes of single resources, and as smaller
// resource files cut down to the types a target reads.
void FromResourceFile(const fs::path& path) {
  const Bytes file = ReadFile(path);
  ResourceMap map;
  if (ParseResourceFile(file.data(), file.size(), &map) != noErr) {
    fprintf(stderr, "fuzz_seeds: %s does not read\n", path.c_str());
    exit(1);
  }
  const std::string stem = path.stem().string();
  Seed("resource_file", stem + ".rsrc", file);
  for (const ResourceMapEntry& e : map.entries) {
    const uint8_t* d = file.data() + e.dataOffset;
    // One type can feed several targets, as 'PICT' does with picture and picture_stream, so the
    // whole range of matches is walked.
    auto [from, to] = kPayloadTargets.equal_range(e.type);
    for (auto it = from; it != to; ++it)
      Seed(it->second, stem + "-" + TypeName(e.type) + "-" + std::to_string(e.id), Bytes(d, d + e.dataLength));
  }
  for (const auto& [target, types] : kFileTargets) {
    std::vector<ResourceToWrite> keep;
    bool any = false;
    for (const ResourceMapEntry& e : map.entries) {
      if (!types.reads.count(e.type)) continue;
      ResourceToWrite w;
      w.type = e.type;
      w.id = e.id;
      w.hasName = e.hasName;
      w.name = e.name;
      w.attrs = e.attrs;
      // Points into file without copying, so file must outlive the BuildResourceFile call below.
      w.data = file.data() + e.dataOffset;
      w.size = e.dataLength;
      keep.push_back(w);
      any = any || types.wanted.count(e.type);
    }
    if (!any) continue;
    Bytes out;
    if (BuildResourceFile(keep, 0, &out) == noErr) Seed(target, stem + ".rsrc", out);
  }
}

// Hex digits in pairs, '#' to the end of a line a comment.
Bytes FromHex(const fs::path& p) {
  std::ifstream in(p);
  std::string line, digits;
  while (std::getline(in, line)) {
    // Without a '#', find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    for (char c : line)
      if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  }
  Bytes out;
  // Pairs are formed across spaces and line ends, and an odd last digit is dropped. Fixtures need
  // bare digits: "0x1F" would leave 01F and give the single byte 01.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// The fixture folders named here must exist, because directory_iterator throws on a missing one;
// only a target's seeds folder is optional.
void FromFixtures(const fs::path& root) {
  for (const auto& e : fs::directory_iterator(root / "tests/platform/graphics_pictures/fixtures")) {
    if (e.path().extension() != ".pict") continue;
    Bytes b = ReadFile(e.path());
    // Files made by the tools carry the 512-byte file header.
    const bool header = b.size() > 526 && ((b[522] == 0x00 && b[523] == 0x11 && b[524] == 0x02 && b[525] == 0xFF) ||
                                           (b[522] == 0x11 && b[523] == 0x01));
    // The version opcode follows a two-byte size and an eight-byte frame, so behind a 512-byte
    // header it stands at 522. Both targets get the picture from its size field on.
    if (header) b.erase(b.begin(), b.begin() + 512);
    Seed("picture", e.path().stem().string(), b);
    Seed("picture_stream", e.path().stem().string(), b);
  }
  for (const auto& e : fs::directory_iterator(root / "tests/platform/graphics_icons/fixtures")) {
    const std::string name = e.path().stem().string();
    if (e.path().extension() != ".hex") continue;
    // The start of the file name picks the target; a .hex file with neither prefix is passed over.
    if (name.rfind("cicn", 0) == 0) Seed("color_icon", name, FromHex(e.path()));
    if (name.rfind("crsr", 0) == 0) Seed("color_cursor", name, FromHex(e.path()));
  }
  for (const auto& e : fs::directory_iterator(root / "tests/fixtures/scripts"))
    if (e.is_regular_file()) Seed("script", e.path().filename().string(), ReadFile(e.path()));
  for (const auto& e : fs::directory_iterator(root / "tests/fixtures/scripts/data"))
    if (e.is_regular_file()) Seed("data_file", e.path().filename().string(), ReadFile(e.path()));
  // Hand-written inputs kept beside a target, in its seeds/ folder.
  for (const auto& dir : fs::directory_iterator(root / "tests/fuzz")) {
    // The folder holding seeds gives the target its name, so the two must match.
    const fs::path seeds = dir.path() / "seeds";
    if (!fs::is_directory(seeds)) continue;
    for (const auto& e : fs::directory_iterator(seeds))
      if (e.is_regular_file() && e.path().extension() != ".r")
        Seed(dir.path().filename().string(), e.path().filename().string(), ReadFile(e.path()));
  }
}

// Copies the block so that the caller can dispose of the handle; a null or emptied handle gives no
// bytes.
Bytes HandleBytes(Handle h) {
  Bytes b;
  if (h && *h) b.assign(*h, *h + GetHandleSize(h));
  return b;
}

// Archives of one list of each kind.
void ListArchives() {
  ZYMList records = InitZYMList(6, structure, 4);
  for (int i = 0; i < 5; ++i) {
    const uint8_t rec[6] = {static_cast<uint8_t>(i), 1, 2, 3, 4, 5};
    AddToZYMList(records, rec, 0);
  }
  ZYMList strings = InitZYMList(4, Cstring, 8);
  for (const char* s : {"alpha", "beta", "", "gamma delta"}) AddToZYMList(strings, s, 0);
  // The two strings differ only in case, which gives the case-sensitive flag something to tell
  // apart.
  ZYMList cased = InitZYMList(4, Cstring + LIST_CASE_SENSITIVE, 0);
  for (const char* s : {"Ab", "ab"}) AddToZYMList(cased, s, 0);
  ZYMList blockList = InitZYMList(4, blocks, 2);
  // Each block starts with a big-endian count of the bytes after it: 0, 3 precedes three letters,
  // and 0, 0 is a block with no content.
  const uint8_t b1[] = {0, 3, 'a', 'b', 'c'};
  const uint8_t b2[] = {0, 0};
  AddToZYMList(blockList, b1, 0);
  AddToZYMList(blockList, b2, 0);
  ZYMList empty = InitZYMList(2, structure, 0);
  int n = 0;
  // The order here fixes the names archive-0 to archive-4, so a new list belongs at the end if the
  // existing names are to stay.
  for (ZYMList l : {records, strings, cased, blockList, empty}) {
    Handle h = ArchiveList(l);
    Seed("list_archive", "archive-" + std::to_string(n++), HandleBytes(h));
    if (h) DisposeHandle(h);
    KillList(l);
  }
}

// Writes the most significant byte first, as AppleDouble requires: 0x00051607 becomes 00 05 16 07.
void Put32(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

// An AppleDouble sidecar holding the entries given, as other machines
// write them.
Bytes AppleDouble(const std::vector<std::pair<uint32_t, Bytes>>& entries) {
  Bytes b;
  Put32(b, 0x00051607);
  Put32(b, 0x00020000);
  b.resize(b.size() + 16, 0);
  b.push_back(static_cast<uint8_t>(entries.size() >> 8));
  b.push_back(static_cast<uint8_t>(entries.size()));
  // The header takes 4 + 4 + 16 + 2 = 26 bytes and each entry's descriptor 12. With three entries
  // the data starts at 62; a 5-byte first entry puts the second at 67.
  uint32_t offset = static_cast<uint32_t>(26 + 12 * entries.size());
  for (const auto& [id, data] : entries) {
    Put32(b, id);
    Put32(b, offset);
    Put32(b, static_cast<uint32_t>(data.size()));
    offset += static_cast<uint32_t>(data.size());
  }
  // The data must follow in descriptor order, or the offsets written above would point at the
  // wrong bytes.
  for (const auto& entry : entries) b.insert(b.end(), entry.second.begin(), entry.second.end());
  return b;
}

void Sidecars() {
  Bytes finder = {'T', 'E', 'X', 'T', 'M', 'n', 't', 'v', 0x01, 0x00, 0, 10, 0, 20, 0, 0};
  // Zeros fill the sixteen bytes given up to the 32 of a Finder information entry.
  finder.resize(32, 0);
  Seed("finder_info", "finder-only", AppleDouble({{9, finder}}));
  const Bytes name = {'n', 'o', 't', 'e', 's'};
  Bytes fork;
  BuildResourceFile({}, 0, &fork);
  Seed("finder_info", "finder-fork-name", AppleDouble({{3, name}, {9, finder}, {2, fork}}));
  // Unlike the picture fixtures, this one keeps its 512-byte header; the 14 bytes added hold the
  // size, a 4 by 4 frame and the version, 526 bytes in all.
  Bytes pict(512, 0);
  const uint8_t v2[] = {0x00, 0x20, 0, 0, 0, 0, 0, 4, 0, 4, 0x00, 0x11, 0x02, 0xFF};
  pict.insert(pict.end(), std::begin(v2), std::end(v2));
  Seed("finder_info", "content-pict", pict);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: fuzz_seeds OUT ROOT RESOURCE-FILE...\n");
    return 2;
  }
  g_out = argv[1];
  fs::create_directories(g_out);
  // With no resource files named the loop does nothing and the other seeds are still made. OUT is
  // not emptied first, so files from earlier runs stay.
  for (int i = 3; i < argc; ++i) FromResourceFile(argv[i]);
  FromFixtures(argv[2]);
  ListArchives();
  Sidecars();
  printf("fuzz_seeds: %d inputs\n", g_written);
  return 0;
}
