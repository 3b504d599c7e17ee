// Reads a hand-written hex fixture: hex digits in pairs, whitespace
// ignored, '#' to the end of the line a comment.
#pragma once

#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadHexFixture(const std::string& name) {
  std::ifstream in(std::string(MENTOVA_TEST_FIXTURES) + "/" + name);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::vector<uint8_t> bytes;
  std::string line, digits;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    for (char c : line)
      if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  }
  if (digits.size() % 2) throw std::runtime_error("odd hex digit count in " + name);
  for (size_t i = 0; i < digits.size(); i += 2) bytes.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}
