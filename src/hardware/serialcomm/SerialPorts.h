// The serial ports of the serial output module: the settings of each port
// as its script entry gives them, the open ports of the running experiment
// (`SerialDevList`), and opening and closing them through the serial port
// layer.
//
// A port entry has the attributes "Path", "Speed", "DataBits", "StopBits",
// "Parity" and "Control", each one token matched exactly. Hardware flow
// control is never on: "HW" means none.
#pragma once

#include <termios.h>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// One port's settings; the numeric ones in the form of the terminal flags,
// the speed in baud.
struct tSerialPortAttrs {
  char* deviceName;  // the port entry's name (own copy)
  char* devicePath;  // the device file (own copy)
  int speed;
  int parity;
  int dataBits;
  int stopBits;
  int control;
};

struct tSerialPort {
  int handle;  // -1 when not open
};

struct tSerialDev {
  tSerialPortAttrs portAttrs;
  tSerialPort port;
};

// Indexes of the port attributes in `PortParams`.
enum { _PATH_ATT = 0, _SPEED_ATT, _DATABITS_ATT, _STOPBITS_ATT, _PARITY_ATT, _CONTROL_ATT, _NUM_PORT_ATTS };
extern const char* const PortParams[_NUM_PORT_ATTS];

// The experiment attribute that names the port entries.
constexpr const char* kSerialPortsAttribute = "SerialPorts";

// The open ports of the running experiment (`tSerialDev` items, compared by
// device path), from connect to disconnect; null otherwise. Compiled
// actions point into it, so nothing is added once it is made.
extern ZYMList SerialDevList;

// Opens the ports that the experiment attribute "SerialPorts" names into a
// new list in `*list`: the number opened, or -1 (every port closed again,
// no list) when any listed port cannot be read or opened.
int GetSerialDevList(ZYMList* list, Ptr expAttribs);
// The settings of the port entry `pEntry` named `PortName`: 0, or -1 with
// nothing kept.
int GetAllSerialPortAttrs(tSerialPortAttrs* pSPA, const char* PortName, void* pEntry);
// Takes one attribute value: 0 when it is accepted, -1 otherwise.
int GetSerialPortAttr(tSerialPortAttrs* pSPA, int which, const char* pAttr);
void SetSerialPortDefaultAttrs(tSerialPortAttrs* pSPA);
void ReleaseSerialPortAttrs(tSerialPortAttrs* pSPA);
// The line settings for the port, made from `t` (the device's own).
void SerialPortLineSettings(termios* t, const tSerialPortAttrs* pSPA);
// Opens and sets up the port: 0, or -1 with the device closed again.
int InitializeSerialPort(tSerialPort* pSP, const tSerialPortAttrs* pSPA);
// Closes the port, its written bytes sent first.
void ReleaseSerialPort(tSerialPort* pSP);
// The port of that name (exact), its index in `*idx` when given; null
// when there is none.
tSerialDev* GetSerialDevByName(ZYMList list, const char* deviceName, SInt16* idx);
// Closes every port of the list and empties it.
void ClearSerialDevList(ZYMList list);
// Closes every port and kills the list.
void DisposeSerialDevList(ZYMList* list);
