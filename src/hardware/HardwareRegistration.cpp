// The hardware modules are resident in the program: their 'QorX'
// registrations bind to their mains, and the USB Button Box answers the
// run-time's expressions and data rows.
#include "hardware/HardwareRegistration.h"

#include "hardware/bbox/BBoxMain.h"
#include "hardware/egi/NetStationMain.h"
#include "hardware/serialcomm/SerialCommExtension.h"
#include "hardware/tobii/TobiiEyeTracker.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "hardware/usbbbox/BBoxUSBMain.h"
#include "runtime/devices/UsbBoxHooks.h"
#include "runtime/extensions/RegistrationTables.h"

namespace {

// Connects the hardware modules to the run-time: device names are bound to their resident mains,
// and the USB box hooks receive the functions that reach the box, with small adapters here where a
// global or a different signature is involved.
void StartClockIfStopped() {
  if (USB_BBOX_ClockStopped) BBoxInitAndStartUSBTimer();
}

// Reading and clearing are one exchange, so a key is handed out once and a key stored between two
// separate steps could not be wiped unseen.
SInt16 TakeCurrentKey() { return g_CurrentKey.exchange(0); }

Boolean SerialPortAttached() { return g_bSerialPortAttached; }

bool QueryValue(const char* command, UInt32 code, SInt32* value) {
  SDeviceData io{};
  // The reply is decoded only after the command has answered 0; when it fails, value is not
  // written here.
  return USBBBoxComm(command, &io) == 0 && USBBBoxReplyValue(code, &g_CurrentCommand, value);
}

}  // namespace

void InstallHardwareHooks() {
  SetResidentQORXMain("BBox", BBoxMain);
  SetResidentQORXMain("USBBBox", BBoxUSBMain);
  SetResidentQORXMain("NetStation", NetStationMain);
  SetResidentQORXMain("SerialComm", SerialCommMain);
  SetResidentQORXMain("Tobii", TobiiMain);

  UsbBoxHooks& u = usbBoxHooks;
  u.IsUSBBBoxCmd.Set([](UInt32 command) { return IsUSBBBoxCmd(command); });
  u.StartClockIfStopped.Set(StartClockIfStopped);
  u.TakeCurrentKey.Set(TakeCurrentKey);
  u.GetUSBBBoxSerialData.Set(GetUSBBBoxSerialData);
  u.SerialPortAttached.Set(SerialPortAttached);
  u.QueryValue.Set(QueryValue);
  u.GetPortValue.Set(GetPortValue);
}
