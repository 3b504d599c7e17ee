// The data texts of "SerialOut": plain characters and backslash sections
// of hexadecimal bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hardware/serialcomm/SerialOutData.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  std::vector<uint8_t> out(text.size() + 1);
  out.resize(ParseOutDataBytes(text.data(), text.size(), out.data()));
  return out;
}

TEST(SerialOutData, SectionsOfHexBytesBetweenBackslashes) {
  const struct {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"AB\\0D0A\\", {0x41, 0x42, 0x0D, 0x0A}},
      {"x\\\\y", {'x', '\\', 'y'}},
      {"\\4\\", {0x40}},             // a lone high half closed by the backslash
      {"\\414", {0x41}},             // a lone high half at the end is dropped
      {"\\41 z", {0x41, ' ', 'z'}},  // any other character closes the section and is copied
      {"\\41\\42", {0x41, '4', '2'}},  // the closing backslash opens nothing
      {"\\aBc\\", {0xAB, 0xC0}},
      {"plain", {'p', 'l', 'a', 'i', 'n'}},
      {"\\", {}},
      {"\\\\", {'\\'}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(c.text), c.bytes) << c.text;
}

// A NUL byte inside the given length is data like any other character.
TEST(SerialOutData, TheLengthGivenIsReadWhole) {
  const char text[] = {'a', 0, '\\', '0', '0', '\\', 'b'};
  EXPECT_EQ(Bytes(std::string(text, sizeof text)), (std::vector<uint8_t>{'a', 0, 0, 'b'}));
}

}  // namespace
