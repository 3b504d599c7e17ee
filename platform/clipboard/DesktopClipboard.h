// The desktop's clipboard as the scrap sees it: UTF-8 text. With the SDL
// back end it is SDL's clipboard; otherwise there is none. Tests may put
// their own in place.
#pragma once

#include <optional>
#include <string>

struct DesktopClipboard {
  virtual ~DesktopClipboard() = default;
  // The desktop's text (empty when it holds none), or nothing when there
  // is no desktop clipboard to share with now.
  virtual std::optional<std::string> Read() = 0;
  virtual void Write(const std::string& utf8) = 0;
};

// SDL's clipboard while the SDL back end runs, else null.
DesktopClipboard* SdlDesktopClipboard();

// Null restores the default (SDL's while the SDL back end runs).
void SetDesktopClipboard(DesktopClipboard* clipboard);

// Line ends and characters between the scrap's text and the desktop's.
std::string ScrapTextToDesktop(const std::string& macRoman);
std::string DesktopTextToScrap(const std::string& utf8);
