// The USB Button Box's readers of outside bytes: packets from the box
// through the polling thread's recording and the reply readers, and the
// remembered-settings file. The input is two parts (fuzz::SplitInTwo):
// the packets, each a length byte (its low nibble, at most 8 bytes
// follow) then its bytes, and the settings file.
//
// Checked: an event's state is one button's press or release or 0, the
// serial text is always ended within its 37 bytes, no reply reader reads
// past a packet's length (the sanitizers), at most ten settings of at most
// 255 characters are read, and what is saved reads back the same.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundations/messages/Messages.h"
#include "hardware/usbbbox/BBoxDCODMainUSB.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "support/FuzzSupport.h"

namespace {

short AnswerDefault(short*, char*, short, char*) { return 1; }

[[noreturn]] void Fault(const char* what) {
  fprintf(stderr, "usbbbox: %s\n", what);
  abort();
}

bool KnownState(UInt16 s) {
  if (s == 0) return true;
  for (int k = 0; k < 8; ++k)
    if (s == (1u << k) || s == (1u << (k + 8))) return true;
  return false;
}

void Packets(const std::vector<uint8_t>& bytes) {
  ExUSBBBoxEnd();
  if (UseUSBBBoxRingBuffer(16) != 0) Fault("no ring");
  g_bUSBMyExInit.store(true);
  size_t at = 0;
  UInt64 stamp = 1000;
  while (at < bytes.size()) {
    const size_t length = std::min<size_t>(bytes[at] & 0x0F, 8);
    ++at;
    const size_t n = std::min(length, bytes.size() - at);
    // Exactly the packet's bytes, so a read past them is seen.
    std::vector<char> packet(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
    at += n;
    SDeviceData io{};
    io.f_Command = n ? static_cast<UInt8>(packet[0]) : 'Z';
    io.f_Data = n ? packet.data() : nullptr;
    io.f_Length = static_cast<SInt32>(n);
    USBBBoxRecordPacket(io, stamp += 997);
    SInt32 value = 0;
    for (UInt32 code : {'?', 'B', 'P', 'T'}) USBBBoxReplyValue(code, &io, &value);
    GetTimerValue(&io);
    usb_bbox_states event{};
    if (PeekUSBBBoxEvent(&event) && !KnownState(static_cast<UInt16>(event.state))) Fault("an unknown state");
    char text[64];
    std::memset(text, 'x', sizeof text);
    USBBBoxSerialText(text);
    if (std::memchr(text, 0, 37) == nullptr) Fault("an unended serial text");
  }
  g_bUSBMyExInit.store(false);
  ExUSBBBoxEnd();
}

void Settings(const std::vector<uint8_t>& bytes) {
  {
    std::ofstream out(USBSettingsPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  GetLatestListValues();
  const std::vector<USBSetting> read = USBSettings();
  if (read.size() > kUSBSettingsKept) Fault("more than ten settings");
  for (const USBSetting& s : read)
    if (s.text.size() > 255) Fault("a setting's text is too long");
  if (!SaveToPrefFile()) Fault("the settings were not saved");
  GetLatestListValues();
  const std::vector<USBSetting>& again = USBSettings();
  if (again.size() != read.size()) Fault("a setting was lost");
  for (size_t i = 0; i < read.size(); ++i) {
    std::string text = read[i].text;
    for (char& c : text)
      if (c == '\r') c = ' ';
    if (again[i].mask != read[i].mask || again[i].mode != read[i].mode || again[i].text != text)
      Fault("a setting reads back otherwise");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    MsgPrintStartHook = &AnswerDefault;
    char folder[] = "/tmp/usbbbox-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) return false;
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    return true;
  }();
  if (!ready) return 0;
  const fuzz::TwoParts parts = fuzz::SplitInTwo(data, size);
  Packets(parts.first);
  Settings(parts.second);
  return 0;
}
