// PNG shots of what the X server shows.
#include "Shots.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace desktop {

// The name comes from GoogleTest's current test, which is null when no test is running, hence
// "unnamed".
std::string ShotFolder() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "unnamed";
  // Another build of the program (the planted fault's) keeps its own shots.
  if (const char* program = std::getenv("MENTOVA_DESKTOP_PROGRAM"); program && *program)
    name += "." + std::filesystem::path(program).filename().string();
  // Parameterised tests have slashes in their names, which would otherwise nest folders.
  for (char& c : name)
    if (c == '/') c = '_';
  const std::string folder = std::string(MENTOVA_BUILD_DIR) + "/desktop-shots/" + name;
  // With an error code, a failure here does not throw; the path is returned regardless.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

bool WritePng(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  // Rows are packed without padding, so `pixels` must hold no more than width * height entries.
  std::vector<png_byte> rgb(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // The casts keep the low byte: 0x123456 gives 0x12, 0x34, 0x56.
    rgb[i * 3] = static_cast<png_byte>(image.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(image.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(image.pixels[i]);
  }
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(image.width);
  out.height = static_cast<png_uint_32>(image.height);
  out.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng the rows are tightly packed.
  const bool ok = png_image_write_to_file(&out, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&out);
  return ok;
}

}  // namespace desktop
