// A temporary folder for resource files, closed and removed after each
// test, and helpers to lay files out through the resource service.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"

// Gives each test a folder of its own and lays out resource files in it through the resource
// service. Open notes the files it opens so that TearDown can close them, while MakeFile closes
// its own. Add puts resources in whichever file is current, so the target must be opened or
// selected first. ReadFile and WriteFile go around the service and deal in raw bytes.
inline std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<uint8_t> v;
  for (int x : b) v.push_back(static_cast<uint8_t>(x));
  return v;
}

inline std::vector<uint8_t> BytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A length-prefixed copy of a C string.
struct PStr {
  Str255 s;
  explicit PStr(const char* c) {
    // The length is one byte, so the text may have at most 255 characters.
    s[0] = static_cast<unsigned char>(std::strlen(c));
    std::memcpy(s + 1, c, s[0]);
  }
  // Points into this object; a temporary passed as an argument lasts until the call returns.
  operator ConstStr255Param() const { return s; }
};

inline std::vector<uint8_t> HandleBytes(Handle h) {
  // A null or emptied handle reads as no bytes, the same as an empty block.
  if (!h || !*h) return {};
  return std::vector<uint8_t>(*h, *h + GetHandleSize(h));
}

struct ResourceFolder : ::testing::Test {
  std::string dir;
  std::vector<SInt16> opened;

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-res-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the buffer must be writable and afterwards holds
    // the real path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) CloseResFile(*it);
    // These settings outlast a test, so they are reset for the next one.
    SetResLoad(true);
    memory_test::FailNthAllocation(0);
    std::filesystem::remove_all(dir);
  }

  std::string At(const std::string& name) const { return dir + "/" + name; }

  // Opens a file and remembers to close it.
  SInt16 Open(const std::string& name, SInt8 permission = fsRdWrPerm) {
    const SInt16 ref = OpenResFilePath(At(name).c_str(), permission);
    if (ref > 0) opened.push_back(ref);
    return ref;
  }
  void Close(SInt16 ref) {
    CloseResFile(ref);
    // Forgotten here so that TearDown does not close the same reference again.
    opened.erase(std::remove(opened.begin(), opened.end(), ref), opened.end());
  }

  // Adds a resource holding `bytes` to the current file.
  static Handle Add(ResType type, SInt16 id, const std::vector<uint8_t>& bytes, const char* name = nullptr) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    if (name) {
      AddResource(h, type, id, PStr(name));
    } else {
      AddResource(h, type, id, nullptr);
    }
    return h;
  }

  // A new file holding the given resources, written and closed.
  struct Spec {
    ResType type;
    SInt16 id;
    std::vector<uint8_t> bytes;
    const char* name;
  };
  void MakeFile(const std::string& name, const std::vector<Spec>& resources) {
    CreateResFilePath(At(name).c_str());
    ASSERT_EQ(ResError(), noErr);
    const SInt16 ref = OpenResFilePath(At(name).c_str(), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    for (const Spec& r : resources) {
      Add(r.type, r.id, r.bytes, r.name);
      ASSERT_EQ(ResError(), noErr);
    }
    CloseResFile(ref);
    // The close writes the added resources, so its error counts too.
    ASSERT_EQ(ResError(), noErr);
  }

  std::vector<uint8_t> ReadFile(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(At(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};
