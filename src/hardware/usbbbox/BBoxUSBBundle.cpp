// The USB Button Box's driver module: found, checked, loaded and opened.
#include "hardware/usbbbox/BBoxUSBBundle.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dialogs/StandardAlert.h"

// Loads the box's driver module, opens the box through it and hands out the module's entry points.
// InitialiseUSBBBoxBundle picks the folder, checks folder and file, loads the module, looks up
// three entries and calls OpenDevice. g_DeviceComm is published only once that call succeeds, so a
// non-null value doubles as the "box is open" flag. Each failure after that check unloads the
// module, shows a stop alert and returns -1, so a later call starts from the beginning.
DeviceCommProc g_DeviceComm = nullptr;

namespace {

void* g_BBoxBundle = nullptr;
CloseDeviceProc closeDevice = nullptr;
std::string folderOverride;
usbbbox_test::AlertHook alertHook = nullptr;

std::string ProgramFolder() {
  std::vector<char> buf(4096);
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "";
  std::string dir(buf.data(), static_cast<size_t>(n));
  return dir.substr(0, dir.rfind('/'));
}

// A file or folder only its owner may change, owned by us or root.
bool Trusted(const struct stat& st) {
  // Mode 0755 passes; 0775 fails because the group write bit is set.
  return (st.st_uid == ::geteuid() || st.st_uid == 0) && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

// The module opened read-only without following a link, when it may be
// loaded; -1 otherwise.
int OpenTrusted(const std::string& folder) {
  struct stat st{};
  if (folder.empty() || folder[0] != '/' || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !Trusted(st))
    return -1;
  const std::string path = folder + "/" + kUSBBBoxDriverName;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  // fstat asks about the descriptor already open, so the answer describes the very file that will
  // be loaded, even if the path changes meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Trusted(st)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The entry pointers point into the module's code, so they are cleared together with the handle.
void Unload() {
  if (g_BBoxBundle) ::dlclose(g_BBoxBundle);
  g_BBoxBundle = nullptr;
  g_DeviceComm = nullptr;
  closeDevice = nullptr;
}

}  // namespace

std::string USBBBoxDriverFolder() { return folderOverride.empty() ? USBBBoxApplicationFolder() : folderOverride; }

std::string USBBBoxApplicationFolder() {
  const std::string dir = ProgramFolder();
  const std::string up = dir.substr(0, dir.rfind('/'));
  // Only existence is tested here; OpenTrusted judges ownership and mode later. With the module in
  // neither folder, the program's own is returned.
  for (const std::string& folder : {dir, up})
    if (::access((folder + "/" + kUSBBBoxDriverName).c_str(), F_OK) == 0) return folder;
  return dir;
}

SInt16 InitialiseUSBBBoxBundle() {
  if (g_DeviceComm) return 0;
  if (!g_BBoxBundle) {
    const int fd = OpenTrusted(USBBBoxDriverFolder());
    if (fd >= 0) {
      // Loaded through the descriptor checked, so the file cannot be
      // swapped between the check and the load.
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      // RTLD_NOW makes an unresolved function fail here rather than at its first call. The mapping
      // outlives the descriptor, which can be closed at once.
      g_BBoxBundle = ::dlopen(self.c_str(), RTLD_NOW | RTLD_LOCAL);
      ::close(fd);
    }
  }
  auto open = g_BBoxBundle ? reinterpret_cast<OpenDeviceProc>(::dlsym(g_BBoxBundle, "OpenDevice")) : nullptr;
  auto comm = g_BBoxBundle ? reinterpret_cast<DeviceCommProc>(::dlsym(g_BBoxBundle, "DeviceComm")) : nullptr;
  closeDevice = g_BBoxBundle ? reinterpret_cast<CloseDeviceProc>(::dlsym(g_BBoxBundle, "CloseDevice")) : nullptr;
  // A failed check or load leaves all three null and ends in this same alert.
  if (!open || !comm || !closeDevice) {
    Unload();
    usbbbox_test::ShowStopAlert(kUSBBBoxErrorHeader, "Could not find the USB Button Box Driver Module");
    return -1;
  }
  const int result = open();
  if (result != ERROR_DEVICE_NO_ERROR) {
    Unload();
    usbbbox_test::ShowStopAlert(kUSBBBoxErrorHeader, result == ERROR_INTERFACE_ALREADY_OPEN
                                                         ? "Device not closed properly, disconnect and reconnect the device"
                                                         : "Can not find the USB Button Box");
    return -1;
  }
  g_DeviceComm = comm;
  return 0;
}

void CloseUSBBBoxInterface() {
  // CloseDevice lives in the module, so it must run before Unload.
  if (g_DeviceComm && closeDevice) closeDevice();
  Unload();
}

bool USBBBoxBundleOpen() { return g_DeviceComm != nullptr; }

// The pointer is valid only until the module is unloaded.
void* USBBBoxDriverEntry(const char* name) { return g_BBoxBundle ? ::dlsym(g_BBoxBundle, name) : nullptr; }

void usbbbox_test::SetDriverFolder(const std::string& folder) { folderOverride = folder; }

void usbbbox_test::SetAlertHook(AlertHook hook) { alertHook = hook; }

void usbbbox_test::ShowStopAlert(const char* title, const char* text) {
  if (alertHook && alertHook(title, text)) return;
  Str255 message, explanation;
  for (auto [to, from] : {std::pair{message, title}, std::pair{explanation, text}}) {
    const size_t n = std::strlen(from);
    // Pascal strings keep their length in byte 0, so longer text is cut to 255 bytes.
    to[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
    std::memcpy(to + 1, from, to[0]);
  }
  int16_t hit = 0;
  StandardAlert(kAlertStopAlert, message, explanation, nullptr, &hit);
}
