// Listing the serial devices from the device folder, with sysfs telling
// which ttyS nodes have a port.
#include "platform/serial/SerialDevices.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_rootMutex;
std::string g_root;  // empty: the machine's own folders

std::string Root() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  return g_root;
}

enum Family { kTtyS, kTtyUSB, kTtyACM };

struct Found {
  Family family;
  unsigned long number;
  std::string name;
};

// The family and number of a node name like "ttyUSB3"; false for any
// other name.
bool ParseName(const std::string& name, Family* family, unsigned long* number) {
  static const struct {
    const char* prefix;
    Family family;
  } kFamilies[] = {{"ttyUSB", kTtyUSB}, {"ttyACM", kTtyACM}, {"ttyS", kTtyS}};
  for (const auto& f : kFamilies) {
    std::string prefix = f.prefix;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    *family = f.family;
    *number = std::strtoul(digits.c_str(), nullptr, 10);
    return true;
  }
  return false;
}

// Whether a ttyS node has a UART: the kernel creates every ttyS node, but
// reports port type 0 for those with nothing behind them.
bool HasPort(const std::string& root, const std::string& name) {
  std::string path = root + "/sys/class/tty/" + name + "/type";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  int type = 0;
  bool read = std::fscanf(f, "%d", &type) == 1;
  std::fclose(f);
  return read && type != 0;
}

bool InClass(SerialDeviceClass kind, Family family) {
  switch (kind) {
    case SerialDeviceClass::kAll:
      return true;
    case SerialDeviceClass::kModem:
      return family == kTtyACM;
    case SerialDeviceClass::kRS232:
      return family == kTtyS || family == kTtyUSB;
  }
  return false;
}

}  // namespace

bool ListSerialDevices(SerialDeviceClass kind, std::vector<std::string>* paths) {
  paths->clear();
  const std::string root = Root();
  const std::string dev = root + "/dev";
  DIR* dir = opendir(dev.c_str());
  if (!dir) return false;
  std::vector<Found> found;
  while (dirent* entry = readdir(dir)) {
    Found f;
    f.name = entry->d_name;
    if (!ParseName(f.name, &f.family, &f.number) || !InClass(kind, f.family)) continue;
    if (f.family == kTtyS && !HasPort(root, f.name)) continue;
    if (access((dev + "/" + f.name).c_str(), R_OK | W_OK) != 0) continue;
    found.push_back(f);
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.family != b.family ? a.family < b.family : a.number < b.number;
  });
  for (const Found& f : found) paths->push_back(dev + "/" + f.name);
  return true;
}

namespace serial_devices_test {

void SetDeviceRoot(const std::string& root) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_root = root;
}

}  // namespace serial_devices_test
