// SDL's clipboard for the scrap, and the text conversion between the
// program's Mac Roman with CR line ends and the desktop's UTF-8 with LF.
#include "platform/clipboard/DesktopClipboard.h"

#include <SDL2/SDL.h>

#include "platform/screen/Screen.h"
#include "platform/text/MacRoman.h"

namespace {

class SdlClipboard : public DesktopClipboard {
 public:
  std::optional<std::string> Read() override {
    if (CurrentScreenBackend() != ScreenBackendKind::kSdl) return std::nullopt;
    if (!SDL_HasClipboardText()) return std::string();
    char* text = SDL_GetClipboardText();
    if (!text) return std::string();
    std::string out(text);
    SDL_free(text);
    return out;
  }
  void Write(const std::string& utf8) override {
    if (CurrentScreenBackend() != ScreenBackendKind::kSdl) return;
    SDL_SetClipboardText(utf8.c_str());
  }
};

}  // namespace

DesktopClipboard* SdlDesktopClipboard() {
  static SdlClipboard sdl;
  return CurrentScreenBackend() == ScreenBackendKind::kSdl ? &sdl : nullptr;
}

std::string ScrapTextToDesktop(const std::string& macRoman) {
  std::string lf;
  lf.reserve(macRoman.size());
  for (char c : macRoman) {
    // A NUL would end the desktop's C string early.
    if (c == '\0') continue;
    lf.push_back(c == '\r' ? '\n' : c);
  }
  return MacRomanToUTF8(lf);
}

std::string DesktopTextToScrap(const std::string& utf8) {
  std::string mac = UTF8ToMacRoman(utf8);
  std::string out;
  out.reserve(mac.size());
  for (size_t i = 0; i < mac.size(); ++i) {
    char c = mac[i];
    if (c == '\r' && i + 1 < mac.size() && mac[i + 1] == '\n') ++i;
    out.push_back(c == '\n' ? '\r' : c);
  }
  return out;
}
