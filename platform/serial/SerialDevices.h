// The serial devices this machine publishes: the device nodes of the
// on-board ports that have a UART behind them (ttyS), of USB serial
// adaptors (ttyUSB) and of USB modem-class devices (ttyACM).
//
// Tests point the listing at a folder of their own that holds dev/ (the
// nodes, often links to pseudo-terminals) and sys/class/tty/ (each ttyS
// port's "type" file; 0 means no UART).
#pragma once

#include <string>
#include <vector>

enum class SerialDeviceClass {
  kAll,    // every kind below
  kModem,  // ttyACM
  kRS232,  // ttyS with a port, ttyUSB
};

// The paths of the devices of the class that can be opened for reading and
// writing, ttyS first, then ttyUSB, then ttyACM, each by its number. False
// (and `paths` empty) when the device folder cannot be read.
bool ListSerialDevices(SerialDeviceClass kind, std::vector<std::string>* paths);

namespace serial_devices_test {
// Lists under `root` (its dev/ and sys/class/tty/) instead of the machine's
// own folders; an empty root goes back to them.
void SetDeviceRoot(const std::string& root);
}  // namespace serial_devices_test
