// The picture attribute editor ("Picture", 'PCTR'): the system's file
// chooser offers 'PICT' files, and the chosen file's designation becomes
// token 0 of the edited attribute. The experiment's "Resources" files are
// open, read-only, while the chooser is up.
#include <cstdio>
#include <vector>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/files/FileRec.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/experiment/BuilderManager.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

constexpr const char kResourcesAttribute[] = "Resources";
constexpr const char kBuilderError[] = "Builder Error";
constexpr short kErrorIcon = 11;
constexpr unsigned short kMessageFlags = 18;

// Opens the experiment's resource files read-only, reporting each that
// cannot be opened (a damaged file as much as a missing one); the ones
// opened, in order.
std::vector<SInt16> OpenExperimentResources() {
  std::vector<SInt16> opened;
  EntryRef* exp = ExperimentEntry();
  EntryRef* res = exp ? LocateAttrib(exp, kResourcesAttribute) : nullptr;
  if (!res) return opened;
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(res, &n, nullptr);
  for (SInt16 i = 0; toks && i < n; ++i) {
    const char* text = toks[i].result.string ? toks[i].result.string : "";
    FileRec rec{};
    OSErr err = Str2FileRec(&rec, text);
    SInt16 ref = -1;
    if (err == noErr) {
      Str255 name;
      StringToPString(rec.name, name);
      ref = HOpenResFile(rec.vRefNum, rec.parID, name, fsRdPerm);
      err = ResError();
      if (ref != -1 && err == noErr) opened.push_back(ref);
      else if (err == noErr) err = resFNotFound;
    }
    if (ref == -1 || err != noErr) {
      char message[512];
      std::snprintf(message, sizeof message, "Resource file \xD2%s\xD3 not found (Err = %hd)", text, err);
      MsgPrint(kBuilderError, kErrorIcon, message, kMessageFlags, nullptr);
    }
  }
  if (toks) FreeToks(toks, n);
  return opened;
}

SInt16 PictureRun(DCODParams* params, const char*) {
  PortSwitch port;
  const std::vector<SInt16> opened = OpenExperimentResources();
  EntryRef* meRef = params->entry;
  bool chosen = false;

  const OSType pict = 'PICT';
  NavTypeListHandle types = NewNavTypeList('****', 1, &pict);
  NavReplyRecord reply;
  OSErr r;
  StartSystemModal();
  r = NavChooseOneFile(&reply, types, nullptr, nullptr, nullptr, nullptr, nullptr);
  EndSystemModal();
  if (types) DisposeHandle(reinterpret_cast<Handle>(types));
  FSSpec spec{};
  FileRec rec{};
  char text[kFileStrSize];
  if (r == noErr && reply.validRecord && NavGetFileSpec(&spec, &reply) == noErr &&
      FSSpecToFileRec(&spec, &rec) == noErr && FileRec2Str(text, &rec, 1) == noErr && meRef) {
    KillATok(meRef, 0, -2);
    AddATok(meRef, 0, -8, text);
    chosen = true;
  }

  for (auto it = opened.rbegin(); it != opened.rend(); ++it) CloseResFile(*it);
  params->returnValue = chosen ? 1 : 0;
  return 1;
}

}  // namespace

SInt16 PictureMain(SInt32 msg, SInt16, void* data, SInt32) { return EditorFrameMain(msg, data, 'PCTR', false, PictureRun); }
