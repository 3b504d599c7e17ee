// The controls of the USB Button Box's stand-in driver.
#include "hardware/usbbbox/BBoxUSBStandIn.h"

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "hardware/bbox/BBoxPolling.h"
#include "hardware/usbbbox/BBoxDCODMainUSB.h"
#include "hardware/usbbbox/BBoxUSBBundle.h"
#include "hardware/usbbbox/BBoxUSBIDEV.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"

namespace {

BBoxUSBStandInControlProc control = nullptr;

// While the library or its entry cannot be found, each call tries again and answers 0, so counts
// read as zero and Record comes back empty.
int Control(int op, int32_t value = 0, unsigned char* bytes = nullptr) {
  if (!control) {
    // Held open for the whole run: the layer's unload leaves the script.
    const std::string path = usbbbox_standin::Folder() + "/" + kUSBBBoxDriverName;
    if (void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
      control = reinterpret_cast<BBoxUSBStandInControlProc>(::dlsym(lib, "BBoxUSBStandInControl"));
  }
  return control ? control(op, value, bytes) : 0;
}

// Rows without f_Oper are passed over, and the first row with the letter wins if several share it.
const char* NameOf(UInt8 letter) {
  for (const SCmdStructure& row : BBoxCommands)
    if (row.f_Oper && row.f_Value == letter) return row.f_Command;
  return "?";
}

// Waits, in real time, until the stand-in has no packet left and the
// polling thread has recorded past `seen`.
void WaitTaken(UInt64 seen) {
  // Without a polling thread nothing would take the packet, so waiting would only run into the
  // two-second limit.
  if (!BBoxPollThreadRunning()) return;
  const auto start = std::chrono::steady_clock::now();
  while ((Control(kStandInPending) > 0 || USBBBoxPacketSequence() == seen) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

bool Answer(const char* title, const char* text) {
  usbbbox_standin::Alerts().push_back(std::string(title) + ": " + text);
  return true;
}

}  // namespace

namespace usbbbox_standin {

// The path is worked out once, at the first call, and stays the same for the rest of the run.
std::string Folder() {
  // The stand-in lies in standin/ beside the box's own driver.
  static const std::string folder = USBBBoxApplicationFolder() + "/standin";
  return folder;
}

void Reset() {
  const std::string folder = Folder();
  // The layer is stopped before its flags, the script and the driver folder are changed, so it
  // does not run on while they are replaced.
  ExUSBBBoxEnd();
  USBBBoxStatusRec.inited.store(false);
  USBBBoxStatusRec.timrConnected.store(false);
  g_USBBBoxIsTimer.store(false);
  Control(kStandInReset);
  usbbbox_test::SetDriverFolder(folder);
  usbbbox_test::SetAlertHook(Answer);
  // Replies come late on a loaded machine; only the time-out test needs
  // the program's short wait.
  usbbbox_test::SetReplyWait(200000);
  Alerts().clear();
  g_CurrentCommand = {};
  g_CurrentKey.store(0);
  g_KeyPressed.store(0);
  g_bSerialPortAttached.store(0);
  g_bDontPoll.store(false);
}

std::vector<std::string>& Alerts() {
  static std::vector<std::string> alerts;
  return alerts;
}

void SetReply(const std::vector<UInt8>& bytes) {
  unsigned char packet[kBBoxUSBPacketSize] = {};
  for (size_t i = 0; i < bytes.size() && i < sizeof packet; ++i) packet[i] = bytes[i];
  Control(kStandInSetReply, 0, packet);
}

// The two failures use separate settings and add up: choosing one does not lift the other. Only
// kNone clears both, and it also cancels a count set by DropReplies.
void SetFailure(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      Control(kStandInDropReplies, 0);
      Control(kStandInUnplugged, 0);
      break;
    case Failure::kSendFails:
      Control(kStandInUnplugged, 1);
      break;
    case Failure::kNegativeLength:
      // A count this large outlasts any test, so in effect no reply is reported.
      Control(kStandInDropReplies, 1 << 30);
      break;
  }
}

// This shares one setting with SetOpenAnswer, so the later call of either wins.
void SetClockStartFails(bool fails) { SetOpenAnswer(fails ? ERROR_DEVICE_NOT_FOUND : ERROR_DEVICE_NO_ERROR); }

void SetOpenAnswer(int result) { Control(kStandInOpenAnswer, result); }

// The packet is the letter, the count, then the text: "HELLO WORLD" is cut to a count of 6 and
// "HELLO " with its blank.
void SetSerialText(const char* text) {
  std::vector<UInt8> packet(kBBoxUSBPacketSize, 0);
  packet[0] = 'S';
  const size_t n = std::min<size_t>(std::strlen(text), 6);
  packet[1] = static_cast<UInt8>(n);
  std::memcpy(packet.data() + 2, text, n);
  Report(packet);
}

void Report(const std::vector<UInt8>& packet, bool wait) {
  unsigned char bytes[kBBoxUSBPacketSize] = {};
  for (size_t i = 0; i < packet.size() && i < sizeof bytes; ++i) bytes[i] = packet[i];
  // The sequence number is read before the packet is queued. Read afterwards, it might already
  // include the packet, and the wait would then last its full two seconds.
  const UInt64 seen = USBBBoxPacketSequence();
  Control(kStandInQueuePacket, 0, bytes);
  if (wait) WaitTaken(seen);
}

void DropReplies(int n) { Control(kStandInDropReplies, n); }
void DelayReplies(SInt32 micros) { Control(kStandInDelayReplies, micros); }

std::vector<std::vector<UInt8>> Record() {
  std::vector<std::vector<UInt8>> record;
  const int n = Control(kStandInRecordCount);
  for (int i = 0; i < n; ++i) {
    unsigned char bytes[2 + kBBoxUSBPacketSize] = {};
    if (!Control(kStandInRecordAt, i, bytes)) break;
    std::vector<UInt8> command{bytes[0]};
    // The second byte of a record is its data count. The bound keeps a larger count from reading
    // past the local buffer.
    for (int b = 0; b < bytes[1] && b < kBBoxUSBPacketSize - 1; ++b) command.push_back(bytes[2 + b]);
    record.push_back(command);
  }
  return record;
}

std::string Sent() {
  std::string sent;
  for (const auto& command : Record()) {
    if (!sent.empty()) sent += ' ';
    sent += NameOf(command[0]);
  }
  return sent;
}

int ClockStarts() { return Control(kStandInOpens); }

}  // namespace usbbbox_standin
