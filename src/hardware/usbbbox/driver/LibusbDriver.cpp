// The USB Button Box driver on libusb-1.0: BBoxUSB_Driver.so for the box
// itself. The box is found by its vendor and product numbers; commands go
// out and packets come in as 8-byte interrupt reports (byte 0 the letter).
// A read waits at most 1 ms, so the polling thread sees its stop request
// promptly.
#include <libusb-1.0/libusb.h>

#include <cstring>
#include <mutex>

#include "hardware/usbbbox/driver/BBoxUSBDriver.h"

#define EXPORTED extern "C" __attribute__((visibility("default")))

namespace {

struct UsbId {
  uint16_t vendor;
  uint16_t product;
};

// The boxes this driver drives, by vendor and product number.
constexpr UsbId kBoxes[] = {
    {0x0000, 0x0000},  // to be set to the box's own numbers
};

constexpr unsigned kReadTimeoutMs = 1;
constexpr unsigned kWriteTimeoutMs = 100;

std::mutex openLock;  // guards the fields below against open and close
libusb_context* context = nullptr;
libusb_device_handle* handle = nullptr;
int interfaceNumber = 0;
unsigned char endpointIn = 0;
unsigned char endpointOut = 0;
// Sends and reads may run at once on two threads; each has its own lock
// so a read's wait never holds back a command.
std::mutex sendLock;
std::mutex readLock;
unsigned char readBytes[kBBoxUSBPacketSize];

bool IsBox(const libusb_device_descriptor& d) {
  for (const UsbId& id : kBoxes)
    if (d.idVendor == id.vendor && d.idProduct == id.product) return true;
  return false;
}

// The first interface with an interrupt endpoint each way.
bool FindEndpoints(libusb_device* device) {
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_active_config_descriptor(device, &config) != 0 || !config) return false;
  bool found = false;
  for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
    const libusb_interface& itf = config->interface[i];
    if (itf.num_altsetting < 1) continue;
    const libusb_interface_descriptor& alt = itf.altsetting[0];
    unsigned char in = 0, out = 0;
    for (int e = 0; e < alt.bNumEndpoints; ++e) {
      const libusb_endpoint_descriptor& ep = alt.endpoint[e];
      if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_INTERRUPT) continue;
      if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN)
        in = ep.bEndpointAddress;
      else
        out = ep.bEndpointAddress;
    }
    if (in && out) {
      interfaceNumber = alt.bInterfaceNumber;
      endpointIn = in;
      endpointOut = out;
      found = true;
    }
  }
  libusb_free_config_descriptor(config);
  return found;
}

void CloseLocked() {
  if (handle) {
    libusb_release_interface(handle, interfaceNumber);
    libusb_close(handle);
    handle = nullptr;
  }
  if (context) {
    libusb_exit(context);
    context = nullptr;
  }
}

int Failure(int transferResult, int otherwise) {
  return transferResult == LIBUSB_ERROR_NO_DEVICE ? ERROR_DEVICE_DISCONNECTED : otherwise;
}

}  // namespace

EXPORTED int OpenDevice(void) {
  std::lock_guard<std::mutex> hold(openLock);
  if (handle) return ERROR_INTERFACE_ALREADY_OPEN;
  if (!context && libusb_init(&context) != 0) {
    context = nullptr;
    return ERROR_MASTERPORT_CREATION;
  }
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(context, &list);
  if (count < 0) {
    CloseLocked();
    return ERROR_MASTERPORT_CREATION;
  }
  int result = ERROR_DEVICE_NOT_FOUND;
  for (ssize_t i = 0; i < count && !handle; ++i) {
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(list[i], &d) != 0 || !IsBox(d)) continue;
    if (!FindEndpoints(list[i])) {
      result = ERROR_DEVICE_INTERFACE_NOT_FOUND;
      continue;
    }
    libusb_device_handle* h = nullptr;
    const int opened = libusb_open(list[i], &h);
    if (opened != 0) {
      result = opened == LIBUSB_ERROR_BUSY ? ERROR_INTERFACE_ALREADY_OPEN : ERROR_DEVICE_PLUGIN_NOT_CREATED;
      continue;
    }
    libusb_set_auto_detach_kernel_driver(h, 1);
    const int claimed = libusb_claim_interface(h, interfaceNumber);
    if (claimed != 0) {
      result = claimed == LIBUSB_ERROR_BUSY ? ERROR_INTERFACE_ALREADY_OPEN : ERROR_DEVICE_INVALID_INTERFACE;
      libusb_close(h);
      continue;
    }
    handle = h;
    result = ERROR_DEVICE_NO_ERROR;
  }
  libusb_free_device_list(list, 1);
  if (!handle) CloseLocked();
  return result;
}

EXPORTED int DeviceComm(uint32_t letter, SDeviceData* io) {
  if (!io) return ERROR_INVALID_DATA;
  libusb_device_handle* h;
  {
    std::lock_guard<std::mutex> hold(openLock);
    h = handle;
  }
  if (!h) return ERROR_DEVICE_DISCONNECTED;
  if (io->f_Operation) {
    if (io->f_Length < 0 || io->f_Length > kBBoxUSBPacketSize - 1 || (io->f_Length > 0 && !io->f_Data))
      return ERROR_INSUFFICIENT_DATA;
    unsigned char report[kBBoxUSBPacketSize] = {};
    report[0] = static_cast<unsigned char>(letter);
    if (io->f_Length > 0) std::memcpy(report + 1, io->f_Data, static_cast<size_t>(io->f_Length));
    std::lock_guard<std::mutex> hold(sendLock);
    int done = 0;
    const int r = libusb_interrupt_transfer(h, endpointOut, report, sizeof report, &done, kWriteTimeoutMs);
    io->f_LastError = r == 0 && done == static_cast<int>(sizeof report) ? ERROR_WRITE_NO_ERROR : ERROR_WRITE_FAILED;
    return r == 0 ? (io->f_LastError == ERROR_WRITE_NO_ERROR ? ERROR_COMMAND_NO_ERROR : ERROR_WRITE_FAILED)
                  : Failure(r, ERROR_WRITE_FAILED);
  }
  std::lock_guard<std::mutex> hold(readLock);
  int done = 0;
  const int r = libusb_interrupt_transfer(h, endpointIn, readBytes, sizeof readBytes, &done, kReadTimeoutMs);
  if (r == LIBUSB_ERROR_TIMEOUT || (r == 0 && done <= 0)) {
    io->f_Length = -1;
    io->f_LastError = ERROR_READ_NO_ERROR;
    return ERROR_COMMAND_NO_ERROR;
  }
  if (r != 0) {
    io->f_Length = -1;
    io->f_LastError = ERROR_READ_FAILED;
    return Failure(r, ERROR_READ_FAILED);
  }
  io->f_Command = readBytes[0];
  io->f_Data = reinterpret_cast<char*>(readBytes);
  io->f_Length = done;
  io->f_LastError = ERROR_READ_NO_ERROR;
  return ERROR_COMMAND_NO_ERROR;
}

EXPORTED void CloseDevice(void) {
  std::lock_guard<std::mutex> hold(openLock);
  CloseLocked();
}
