// The screen as a PNG file, written and read with libpng's simplified
// interface (which keeps its error jumps inside the library).
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/screen/Screen.h"

namespace {

// A file of its own beside `path`, open for writing: two saves at once (two
// threads, two test programs) each write their own, and each rename puts a
// whole image in place. Null when none can be made.
std::FILE* OpenTempBeside(const std::string& path, std::string* temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (std::FILE* f = ::fdopen(fd, "wb")) return f;
      ::close(fd);
      std::remove(temp->c_str());
      return nullptr;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

OSErr SaveScreenPNG(const char* path) { return SaveDevicePNG(GetMainDevice(), path); }

OSErr SaveDevicePNG(GDHandle device, const char* path) {
  if (!path || !*path || !device) return paramErr;
  const ScreenImage img = ReadDeviceImage(device);
  if (img.width <= 0 || img.height <= 0) return paramErr;
  std::vector<uint8_t> rgb(static_cast<size_t>(img.width) * img.height * 3);
  for (size_t k = 0; k < img.pixels.size(); ++k) {
    rgb[3 * k] = static_cast<uint8_t>(img.pixels[k] >> 16);
    rgb[3 * k + 1] = static_cast<uint8_t>(img.pixels[k] >> 8);
    rgb[3 * k + 2] = static_cast<uint8_t>(img.pixels[k]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(img.width);
  image.height = static_cast<png_uint_32>(img.height);
  image.format = PNG_FORMAT_RGB;
  // Written beside the target and renamed, so a failed write leaves no
  // half file and an old file stays until the new one is whole.
  std::string temp;
  std::FILE* out = OpenTempBeside(path, &temp);
  if (!out) return ioErr;
  int ok = png_image_write_to_stdio(&image, out, 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  if (std::fclose(out) != 0) ok = 0;
  if (!ok) {
    std::remove(temp.c_str());
    return ioErr;
  }
  if (std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return ioErr;
  }
  return noErr;
}

OSErr LoadPNG(const char* path, ScreenImage* out) {
  if (!path || !out) return paramErr;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    png_image_free(&image);
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return fnfErr;
    std::fclose(f);
    return ioErr;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return ioErr;
  }
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  for (size_t k = 0; k < out->pixels.size(); ++k)
    out->pixels[k] = (uint32_t{rgb[3 * k]} << 16) | (uint32_t{rgb[3 * k + 1]} << 8) | rgb[3 * k + 2];
  png_image_free(&image);
  return noErr;
}
