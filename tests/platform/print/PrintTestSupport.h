// Helpers for the printing tests: a temporary folder, a print job driven
// through the printing calls, the poppler tools that read the PDF back
// (pdfinfo, pdftotext, pdftoppm), and a print queue of our own (lpstat and
// lp found first on PATH), so no test reaches a real printer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/graphics/port/Port.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/PrintFaults.h"
#include "platform/print/Printing.h"

namespace print_test {

// Runs a shell command; its standard output, and its exit status in *status.
inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string out;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = ::pclose(p);
  if (status) *status = rc;
  return out;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline int PageCount(const std::string& pdf) {
  std::smatch m;
  const std::string info = Run("pdfinfo " + Quote(pdf) + " 2>/dev/null");
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

// "W x H" of a page in points, as pdfinfo prints it.
inline std::string PageSize(const std::string& pdf, int page) {
  std::smatch m;
  const std::string info = Run("pdfinfo -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                               Quote(pdf) + " 2>/dev/null");
  return std::regex_search(info, m, std::regex("Page\\s+\\d+ size:\\s+([0-9.]+ x [0-9.]+) pts"))
             ? std::string(m[1])
             : "";
}

// The text of one page, laid out as it stands.
inline std::string PageText(const std::string& pdf, int page) {
  return Run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + Quote(pdf) +
             " - 2>/dev/null");
}

// The words of one page with their boxes in points from the sheet's top-left.
struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
inline std::vector<Word> PageWords(const std::string& pdf, int page) {
  const std::string html = Run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                               Quote(pdf) + " - 2>/dev/null");
  std::vector<Word> words;
  const std::regex re(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
    words.push_back(Word{(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4])});
  return words;
}

// A page rendered without smoothing, as RGB; at 72 dots an inch a pixel
// is a point.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
  bool Dark(int x, int y) const {
    const uint8_t* p = At(x, y);
    return p[0] + p[1] + p[2] < 3 * 128;
  }
  // The share of dark pixels in [left, right) x [top, bottom).
  double Ink(int left, int top, int right, int bottom) const {
    int dark = 0, all = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, width); ++x, ++all) dark += Dark(x, y);
    return all ? double(dark) / all : 0;
  }
};
inline Image RenderPage(const std::string& pdf, int page, int dpi = 72) {
  Image img;
  const std::string ppm = Run("pdftoppm -r " + std::to_string(dpi) + " -aa no -aaVector no -singlefile -f " + std::to_string(page) +
                              " -l " + std::to_string(page) + " " + Quote(pdf) + " 2>/dev/null");
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &img.width, &img.height, &maxval, &used) != 3 || maxval != 255) {
    ADD_FAILURE() << "pdftoppm gave no image for " << pdf;
    return Image{};
  }
  const size_t start = size_t(used) + 1, size = size_t(img.width) * img.height * 3;
  if (ppm.size() < start + size) {
    ADD_FAILURE() << "short image from pdftoppm";
    return Image{};
  }
  img.rgb.assign(ppm.begin() + std::ptrdiff_t(start), ppm.begin() + std::ptrdiff_t(start + size));
  return img;
}

// The print queue the tests see: `lpstat -d` prints `answer` and exits
// with `status`; `lp` writes its arguments, one a line, to the file
// Arguments() names and exits with `lpStatus`.
class FakeQueue {
 public:
  FakeQueue() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-queue-XXXXXX").string();
    if (::mkdtemp(pattern.data())) bin_ = pattern;
    const char* path = ::getenv("PATH");
    savedPath_ = path ? path : "/usr/bin:/bin";
    ::setenv("PATH", (bin_ + ":" + savedPath_).c_str(), 1);
    Set("no system default destination", 1, 0);
  }
  ~FakeQueue() {
    ::setenv("PATH", savedPath_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(bin_, ec);
  }
  FakeQueue(const FakeQueue&) = delete;
  FakeQueue& operator=(const FakeQueue&) = delete;

  void Set(const std::string& answer, int status, int lpStatus) {
    Script("lpstat", "printf '%s\\n' '" + answer + "'\nexit " + std::to_string(status));
    Script("lp", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Arguments() + "'\nexit " +
                     std::to_string(lpStatus));
  }
  // What lp was given, or "" when it did not run.
  std::string Given() const {
    std::ifstream in(Arguments());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Arguments() const { return bin_ + "/lp.args"; }

 private:
  void Script(const std::string& name, const std::string& body) const {
    const std::string file = bin_ + "/" + name;
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
  std::string bin_;
  std::string savedPath_;
};

// A temporary folder for one test, with a print queue that takes nothing.
struct PrintFolder : ::testing::Test {
  std::string root;
  std::unique_ptr<FakeQueue> queue;

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-print-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    queue = std::make_unique<FakeQueue>();
  }
  void TearDown() override {
    queue.reset();
    ClearPrintOutputFault();
    std::error_code ec;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root, ec);
  }

  std::string At(const std::string& name) const { return root + "/" + name; }
  FSSpec Spec(const std::string& name) const {
    FSSpec spec;
    const OSErr err = FSPathMakeFSSpec(At(name), &spec);
    EXPECT_TRUE(err == noErr || err == fnfErr) << err;
    return spec;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(At(name)); }
  // Every name in the folder, so a test sees a stray temporary file.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// One print job with its own session, settings and page format, its
// output named without a dialog.
struct Job {
  PMPrintSession session = nullptr;
  PMPrintSettings settings = nullptr;
  PMPageFormat format = nullptr;

  Job() {
    EXPECT_EQ(PMCreateSession(&session), noErr);
    EXPECT_EQ(PMCreatePrintSettings(&settings), noErr);
    EXPECT_EQ(PMCreatePageFormat(&format), noErr);
    EXPECT_EQ(PMSessionDefaultPrintSettings(session, settings), noErr);
    EXPECT_EQ(PMSessionDefaultPageFormat(session, format), noErr);
  }
  explicit Job(const FSSpec& file) : Job() {
    EXPECT_EQ(PMSessionSetDestination(session, settings, kPMDestinationFile, &file), noErr);
  }
  ~Job() {
    PMRelease(format);
    PMRelease(settings);
    PMRelease(session);
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  OSStatus Begin() { return PMSessionBeginDocument(session, settings, format); }
  OSStatus End() { return PMSessionEndDocument(session); }
  // Begins a page and makes its port current; null when it did not begin.
  GrafPtr BeginPage() {
    if (PMSessionBeginPage(session, format, nullptr) != noErr) return nullptr;
    void* port = nullptr;
    EXPECT_EQ(PMSessionGetGraphicsContext(session, kPMGraphicsContextQuickDraw, &port), noErr);
    SetPort(static_cast<GrafPtr>(port));
    return static_cast<GrafPtr>(port);
  }
  OSStatus EndPage() { return PMSessionEndPage(session); }
  // One page drawn by `draw`; the end of the page's result.
  OSStatus Page(const std::function<void(GrafPtr)>& draw) {
    GrafPtr port = BeginPage();
    if (!port) return PMSessionError(session);
    draw(port);
    return EndPage();
  }
};

}  // namespace print_test
