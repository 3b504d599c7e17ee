// Fields of a designer catalogue resource, read within the resource's bytes.
#include "builder_core/config/CatalogueFields.h"

#include <cstdio>
#include <cstring>

#include "builder_core/entry/SBxStrings.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"
#include "shell/startup/ShellGlobals.h"

void ReportCatalogueTextTooLong(const std::string& text) {
  std::snprintf(err_msg, sizeof err_msg, BuilderString(_msg_BT_STRING_TOO_LONG), text.c_str());
  // A malformed configuration cannot be worked with: only the exit button.
  MsgPrint(BuilderString(_SB_ERROR), 11, err_msg, ALLOW_EXIT + EXIT_DEFAULT, LogFP);
}

std::vector<UInt8> ResourceBytes(Handle h) {
  if (!h || !*h) return {};
  const Size n = GetHandleSize(h);
  const UInt8* p = reinterpret_cast<const UInt8*>(*h);
  return std::vector<UInt8>(p, p + n);
}

void CatalogueFields::Fail(const std::string& text) {
  // One report a resource: the rest of it cannot be trusted.
  if (!failed_) ReportCatalogueTextTooLong(text);
  failed_ = true;
}

std::string CatalogueFields::AnyText() {
  if (failed_) return {};
  if (at_ >= bytes_.size()) {
    Fail("");
    return {};
  }
  const size_t len = bytes_[at_];
  const size_t avail = bytes_.size() - at_ - 1;
  if (len > avail) {
    // Runs past the end: reported like a text too long for its place.
    Fail(std::string(reinterpret_cast<const char*>(bytes_.data() + at_ + 1), avail));
    return {};
  }
  std::string out(reinterpret_cast<const char*>(bytes_.data() + at_ + 1), len);
  at_ += 1 + len;
  return out;
}

void CatalogueFields::Text(char* dest, size_t size, bool pascal) {
  dest[0] = 0;
  const std::string text = AnyText();
  if (text.size() + 1 > size) {
    Fail(text);
    return;
  }
  if (pascal) {
    dest[0] = static_cast<char>(text.size());
    std::memcpy(dest + 1, text.data(), text.size());
  } else {
    std::memcpy(dest, text.data(), text.size());
    dest[text.size()] = 0;
  }
}

short CatalogueFields::Short() {
  if (failed_) return 0;
  if (bytes_.size() - at_ < 2) {
    Fail("");
    return 0;
  }
  const short v = static_cast<short>((bytes_[at_] << 8) | bytes_[at_ + 1]);
  at_ += 2;
  return v;
}
