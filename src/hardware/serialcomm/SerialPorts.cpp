// Reading port entries and opening, setting up and closing their lines.
// Configuration failures go to the standard error stream; the connect
// shows one summary that points there.
#include "hardware/serialcomm/SerialPorts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundations/files/FieldScan.h"
#include "foundations/lists/TagValue.h"
#include "hardware/serial/SerialCommModule.h"
#include "hardware/serialcomm/SerialPortSpeed.h"
#include "runtime/experiment/BuilderManager.h"
#include "script/model/TokenValue.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

// The order must match the _..._ATT constants: GetAllSerialPortAttrs uses the index both to find
// the attribute by name and to pick the case in GetSerialPortAttr.
const char* const PortParams[_NUM_PORT_ATTS] = {"Path", "Speed", "DataBits", "StopBits", "Parity", "Control"};

// Filled by the module's connect and emptied by its disconnect; null when no list stands.
ZYMList SerialDevList = nullptr;

namespace {

// Writes are never held: a port the device stops taking bytes from fails
// the action at once rather than holding the trial. Only the closing drain
// waits, so that the last bytes written still leave.
constexpr int32_t kCloseDrainMs = 1000;

// The values are baud rates, not B constants, because 7200, 14400, 28800 and 76800 have none. The
// null tag ends each of these tables, as the lookup is given no length.
const tTagValuePair kSpeeds[] = {
    {"0", 0},         {"50", 50},       {"75", 75},       {"110", 110},     {"134", 134},
    {"150", 150},     {"300", 300},     {"600", 600},     {"1200", 1200},   {"1800", 1800},
    {"2400", 2400},   {"4800", 4800},   {"7200", 7200},   {"9600", 9600},   {"14400", 14400},
    {"28800", 28800}, {"57600", 57600}, {"76800", 76800}, {"115200", 115200}, {"230400", 230400},
    {nullptr, 0}};
const tTagValuePair kDataBits[] = {{"5", CS5}, {"6", CS6}, {"7", CS7}, {"8", CS8}, {nullptr, 0}};
const tTagValuePair kStopBits[] = {{"1", 0}, {"2", CSTOPB}, {nullptr, 0}};
// PARODD only selects the kind of parity and works only together with PARENB, so ODD needs both
// bits.
const tTagValuePair kParities[] = {{"NO", 0}, {"EVEN", PARENB}, {"ODD", PARENB | PARODD}, {nullptr, 0}};
const tTagValuePair kControls[] = {{"XON", IXON}, {"XOFF", IXOFF}, {"SW", IXON | IXOFF}, {"HW", 0}, {nullptr, 0}};

// The builder copies an attribute's text from the token getters' buffer,
// so it never holds more than this.
constexpr size_t kAttribTextSize = kATokStrSize;

// The list's comparison, 0 for a match. It looks at paths, not names, so two entries that give the
// same path string count as one device; a missing path matches nothing.
SInt16 _SerialDevCmpByPath(const void* item, const void* stored) {
  const char* a = static_cast<const tSerialDev*>(item)->portAttrs.devicePath;
  const char* b = static_cast<const tSerialDev*>(stored)->portAttrs.devicePath;
  return a && b && std::strcmp(a, b) == 0 ? 0 : 1;
}

// Leaves `*out` alone for an unknown tag, so a refused attribute does not disturb the value
// already there.
bool Lookup(const tTagValuePair* table, const char* tag, int* out) {
  int32_t value = 0;
  if (TagValuePair_GetValueFromTag(table, tag, &value) < 0) return false;
  *out = value;
  return true;
}

tSerialDev* DevAt(ZYMList list, SInt16 i) { return static_cast<tSerialDev*>(GetFromList(list, i)); }

// One bad port gives up the whole list: the ports opened so far are closed and the caller's
// pointer becomes null.
void Fail(ZYMList* list) { DisposeSerialDevList(list); }

}  // namespace

// 2400 baud, 8 data bits, one stop bit, no parity and no flow control. The old string pointers are
// overwritten without being freed, so the record must not own any yet.
void SetSerialPortDefaultAttrs(tSerialPortAttrs* pSPA) {
  *pSPA = tSerialPortAttrs{nullptr, nullptr, 2400, 0, CS8, 0, 0};
}

// The pointers are cleared after freeing, so releasing the same record twice does no harm.
void ReleaseSerialPortAttrs(tSerialPortAttrs* pSPA) {
  std::free(pSPA->deviceName);
  std::free(pSPA->devicePath);
  pSPA->deviceName = nullptr;
  pSPA->devicePath = nullptr;
}

// Converts one attribute's text and stores it, or answers -1 and leaves the record as it was. The
// path must name something this process may both read and write; the old path is freed only once
// the new copy exists.
int GetSerialPortAttr(tSerialPortAttrs* pSPA, int which, const char* pAttr) {
  if (!pAttr) return -1;
  switch (which) {
    case _PATH_ATT: {
      if (!*pAttr || access(pAttr, R_OK | W_OK) != 0) return -1;
      char* copy = strdup(pAttr);
      if (!copy) return -1;
      std::free(pSPA->devicePath);
      pSPA->devicePath = copy;
      return 0;
    }
    case _SPEED_ATT:
      return Lookup(kSpeeds, pAttr, &pSPA->speed) ? 0 : -1;
    case _DATABITS_ATT:
      return Lookup(kDataBits, pAttr, &pSPA->dataBits) ? 0 : -1;
    case _STOPBITS_ATT:
      return Lookup(kStopBits, pAttr, &pSPA->stopBits) ? 0 : -1;
    case _PARITY_ATT:
      return Lookup(kParities, pAttr, &pSPA->parity) ? 0 : -1;
    case _CONTROL_ATT:
      return Lookup(kControls, pAttr, &pSPA->control) ? 0 : -1;
    default:
      return -1;
  }
}

// Starts from the defaults and overrides them with the attributes the entry has; only Path is
// required. On 0 the record owns its two strings and the caller must release them; on -1 it owns
// nothing.
int GetAllSerialPortAttrs(tSerialPortAttrs* pSPA, const char* PortName, void* pEntry) {
  SetSerialPortDefaultAttrs(pSPA);
  auto* entry = static_cast<EntryRef*>(pEntry);
  for (int i = 0; i < _NUM_PORT_ATTS; ++i) {
    EntryRef* attrib = LocateAttrib(entry, PortParams[i]);
    if (!attrib) continue;
    // An attribute that is present must hold exactly one token. With none or several, null is
    // passed on, which GetSerialPortAttr refuses, so the port fails instead of quietly using the
    // default.
    const char* token = CountTokensWithVersions(attrib, nullptr) == 1
                            ? GetATokWithInfoAndVersions(attrib, 0, nullptr, nullptr)
                            : nullptr;
    if (GetSerialPortAttr(pSPA, i, token) != 0) {
      std::fprintf(stderr, "GetAllSerialPortAttrs - Unrecognized attribute (%s) for port %s\n", PortParams[i],
                   PortName);
      ReleaseSerialPortAttrs(pSPA);
      return -1;
    }
  }
  // Nothing needs releasing here: the path is null and the name has not been copied yet.
  if (!pSPA->devicePath) {
    std::fprintf(stderr, "GetAllSerialPortAttrs - Device path attribute not specified: %s (%s)\n", PortName,
                 PortParams[_PATH_ATT]);
    return -1;
  }
  pSPA->deviceName = strdup(PortName);
  if (!pSPA->deviceName) {
    ReleaseSerialPortAttrs(pSPA);
    return -1;
  }
  return 0;
}

// Turns the device's current settings into those of the port, in memory only; InitializeSerialPort
// applies them.
void SerialPortLineSettings(termios* t, const tSerialPortAttrs* pSPA) {
  cfmakeraw(t);
  bool known = false;
  const speed_t speed = SerialPort_SpeedConstant(pSPA->speed, &known);
  // A rate without a constant is set as a number once these are applied;
  // until then the line keeps a harmless one (B0 would hang it up).
  cfsetispeed(t, known ? speed : B38400);
  cfsetospeed(t, known ? speed : B38400);
  // The size bits must be cleared first because cfmakeraw leaves CS8 set, and ORing CS7 onto CS8
  // would still read as 8 bits.
  t->c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CCTS_OFLOW | CRTS_IFLOW);
  t->c_cflag |= static_cast<tcflag_t>(pSPA->dataBits | pSPA->stopBits | pSPA->parity);
  // ICRNL turns a received carriage return into a newline, which ends a line in the canonical mode
  // set below. IGNPAR drops received bytes with parity or framing errors.
  t->c_iflag |= static_cast<tcflag_t>(pSPA->control) | ICRNL | IGNPAR;
  // No output processing, so the bytes of a SerialOut action leave unchanged; a line feed, for
  // one, does not become CR LF.
  t->c_oflag = 0;
  // ICANON alone: input is delivered line by line, and with the echo flags off nothing received is
  // sent back to the device.
  t->c_lflag = ICANON;
}

// Opens and sets up the line, or leaves the handle at -1. The device's own settings are read first
// and then altered, and any failed step closes the device again, which puts its original settings
// back.
int InitializeSerialPort(tSerialPort* pSP, const tSerialPortAttrs* pSPA) {
  pSP->handle = SerialComm_OpenDeviceByName(pSPA->devicePath, nullptr, nullptr);
  if (pSP->handle < 0) return -1;
  tSerialDeviceAttributes line;
  bool known = false;
  SerialPort_SpeedConstant(pSPA->speed, &known);
  bool ok = SerialComm_GetAttributes(pSP->handle, &line) == 0;
  if (ok) {
    SerialPortLineSettings(&line.attributes_flags, pSPA);
    // The order matters: a rate without a constant, such as 7200, is set after the ordinary
    // settings, which would otherwise put the placeholder 38400 back. The chain stops at the first
    // step that fails.
    ok = SerialComm_SetAttributes(pSP->handle, &line, TCSANOW) == 0 &&
         (known || SerialPort_SetCustomSpeed(pSP->handle, pSPA->speed) == 0) &&
         SerialComm_Fcntl(pSP->handle, F_SETFL, O_NONBLOCK) == 0 && SerialComm_SetWriteBound(pSP->handle, 0) == 0;
  }
  if (!ok) {
    SerialComm_CloseDevice(pSP->handle, 0);
    pSP->handle = -1;
    return -1;
  }
  return 0;
}

// Raises the write bound from 0 before closing, since the closing drain uses the same bound and
// would otherwise discard queued bytes at once. The handle then becomes -1, so a second call does
// nothing.
void ReleaseSerialPort(tSerialPort* pSP) {
  if (pSP->handle < 0) return;
  SerialComm_SetWriteBound(pSP->handle, kCloseDrainMs);
  SerialComm_CloseDevice(pSP->handle, 1);
  pSP->handle = -1;
}

// Compares names exactly, including case. `*idx` is written only when a port is found, and the
// device still belongs to the list.
tSerialDev* GetSerialDevByName(ZYMList list, const char* deviceName, SInt16* idx) {
  if (!list || !deviceName) return nullptr;
  for (SInt16 i = 0; i < list->count; ++i) {
    tSerialDev* dev = DevAt(list, i);
    if (dev && dev->portAttrs.deviceName && std::strcmp(dev->portAttrs.deviceName, deviceName) == 0) {
      if (idx) *idx = i;
      return dev;
    }
  }
  return nullptr;
}

// Each device's line and strings are released before ZeroList, because afterwards their handles
// and pointers could no longer be reached.
void ClearSerialDevList(ZYMList list) {
  if (!list) return;
  for (SInt16 i = 0; i < list->count; ++i) {
    tSerialDev* dev = DevAt(list, i);
    ReleaseSerialPort(&dev->port);
    ReleaseSerialPortAttrs(&dev->portAttrs);
  }
  ZeroList(list);
}

// Accepts a null or already disposed list and leaves the pointer null, so connect, disconnect and
// the failure paths can call it freely.
void DisposeSerialDevList(ZYMList* list) {
  if (!list || !*list) return;
  ClearSerialDevList(*list);
  KillList(*list);
  *list = nullptr;
}

// Opens the ports named in the experiment's attribute, in order, and answers their count: 0 when
// it names none, -1 with `*list` null on failure. The incoming `*list` is overwritten, so the
// caller must dispose of an old list first.
int GetSerialDevList(ZYMList* list, Ptr expAttribs) {
  *list = nullptr;
  if (!SerialComm_Init()) return -1;
  *list = InitZYMList(sizeof(tSerialDev), structure, 1);
  if (!*list) return -1;
  (*list)->compare = _SerialDevCmpByPath;
  char names[kAttribTextSize] = "";
  if (!get_attribs(expAttribs, 0, const_cast<char*>(kSerialPortsAttribute), names)) {
    std::fprintf(stderr, "GetSerialDevList - no %s exp attribute defined!\n", kSerialPortsAttribute);
    Fail(list);
    return -1;
  }
  // Keeps the text terminated even if the attribute fills the whole buffer.
  names[kAttribTextSize - 1] = 0;
  char* rest = names;
  for (;;) {
    char* name = nullptr;
    char* after = TokenParse(rest, "S", &name);
    if (!after || !name || !*name) break;
    rest = after;
    // A name listed twice is skipped without a message: "A B A" opens A and B once each.
    if (GetSerialDevByName(*list, name, nullptr)) continue;
    std::string entryName = name;
    EntryRef* entry = LocateEntry(entryName.data());
    if (!entry) {
      std::fprintf(stderr, "GetSerialDevList - Undefined port: %s\n", name);
      Fail(list);
      return -1;
    }
    tSerialDev dev{};
    // Descriptor 0 is a valid one, so a port that is not open must be marked with -1.
    dev.port.handle = -1;
    if (GetAllSerialPortAttrs(&dev.portAttrs, name, entry) != 0) {
      Fail(list);
      return -1;
    }
    // Catches a second name for a path already in the list. It is checked before opening, because
    // a failed second open of that device would give up the whole list, while a duplicate is only
    // reported and skipped.
    if (IsInList(*list, &dev) >= 0) {
      std::fprintf(stderr, "GetSerialDevList - Duplicated port: %s\n", name);
      ReleaseSerialPortAttrs(&dev.portAttrs);
      continue;
    }
    if (InitializeSerialPort(&dev.port, &dev.portAttrs) != 0) {
      std::fprintf(stderr, "GetSerialDevList - Failed to initialize serial port %s (%s)\n", name,
                   dev.portAttrs.devicePath);
      // Only the strings are left to release, as InitializeSerialPort has already closed the line
      // on failure.
      ReleaseSerialPortAttrs(&dev.portAttrs);
      Fail(list);
      return -1;
    }
    // Once added, the line and strings belong to the list, so the local record is released only
    // when adding fails.
    if (AddToZYMList(*list, &dev, 0) < 0) {
      std::fprintf(stderr, "GetSerialDevList - Failed to add port: %s\n", name);
      ReleaseSerialPort(&dev.port);
      ReleaseSerialPortAttrs(&dev.portAttrs);
      Fail(list);
      return -1;
    }
    std::fprintf(stderr, "GetSerialDevList - PORT added: %d\n", dev.port.handle);
  }
  return (*list)->count;
}
