// The hardware modules are resident in the program: their 'QorX'
// registrations bind to their mains.
#include "hardware/HardwareRegistration.h"

#include "hardware/bbox/BBoxMain.h"
#include "hardware/egi/NetStationMain.h"
#include "hardware/serialcomm/SerialCommExtension.h"
#include "hardware/tobii/TobiiEyeTracker.h"
#include "hardware/usbbbox/BBoxUSBMain.h"
#include "runtime/extensions/RegistrationTables.h"

void InstallHardwareHooks() {
  SetResidentQORXMain("BBox", BBoxMain);
  SetResidentQORXMain("USBBBox", BBoxUSBMain);
  SetResidentQORXMain("NetStation", NetStationMain);
  SetResidentQORXMain("SerialComm", SerialCommMain);
  SetResidentQORXMain("Tobii", TobiiMain);
}
