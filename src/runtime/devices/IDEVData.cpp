// The input-device manager's data output: device names, field names, the
// text of a saved data copy, and the copy itself. Texts grow as needed:
// one device's data text alone can be several kilobytes.
#include <cstring>

#include "foundations/messages/Messages.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/variables/VarTypes.h"

using idev_internal::At;
using idev_internal::FirstDataDevice;

namespace {

SInt16 Count() { return idevs ? idevs->count : 0; }

// The number of field names device `d` prints: its `numFieldsToPrint`,
// within the fields its type has. 0 after a report when its type is no
// record with field specs.
SInt16 PrintedFields(const IDEV& d) {
  const VarTypeRec* typeRec = get_type_rec(d.dataType);
  if (!typeRec || typeRec->mode != SCALAR_VAR) {
    AssertFailure("typeRec->mode == SCALAR_VAR", __LINE__, __FILE__);
    return 0;
  }
  if (typeRec->info.scalar.field_specs < 0) {
    AssertFailure("typeRec->info.scalar.field_specs >= 0", __LINE__, __FILE__);
    return 0;
  }
  const SInt16 fields = get_field_count(d.dataType);
  return d.numFieldsToPrint < fields ? (d.numFieldsToPrint > 0 ? d.numFieldsToPrint : 0) : fields;
}

}  // namespace

char* GetIDEVNames(infstr str) {
  zeroinf(str);
  for (SInt16 i = FirstDataDevice(); i < Count(); ++i) {
    const IDEV* d = At(i);
    infstrcat(str, d->name ? d->name : "");
    infstrcat(str, " ");
  }
  return inftext(str);
}

char* GetIDEVDataFieldNames(const char* delimiter, infstr str) {
  zeroinf(str);
  const SInt16 last = static_cast<SInt16>(Count() - 1);
  for (SInt16 i = FirstDataDevice(); i < Count(); ++i) {
    const IDEV d = *At(i);
    if (!d.dataBuffer) continue;
    const SInt16 n = PrintedFields(d);
    for (SInt16 f = 0; f < n; ++f) {
      const FieldSpec* spec = get_field_spec(d.dataType, f);
      const char* name = spec ? static_cast<const char*>(GetFromList(TypeStrings, spec->name)) : nullptr;
      infstrcat(str, name ? name : "");
      if (i != last || f != n - 1) infstrcat(str, delimiter);
    }
  }
  return inftext(str);
}

char* GetIDEVsDataString(Ptr data, const char* delimiter, infstr str) {
  zeroinf(str);
  Ptr p = data;
  bool first = true;
  for (SInt16 i = FirstDataDevice(); i < Count(); ++i) {
    const IDEV d = *At(i);
    if (!d.dataBuffer) continue;
    if (!first) infstrcat(str, delimiter);
    first = false;
    if (const char* text = d.msg.getDataString(p, delimiter)) infstrcat(str, text);
    p += d.dataSize;
  }
  return inftext(str);
}

SInt32 GetIDEVsTotalDataSize() {
  SInt32 total = 0;
  for (SInt16 i = FirstDataDevice(); i < Count(); ++i)
    if (const IDEV* d = At(i); d->dataBuffer) total += d->dataSize;
  return total;
}

void GetIDEVsData(Ptr buf) {
  for (SInt16 i = FirstDataDevice(); i < Count(); ++i) {
    const IDEV* d = At(i);
    if (!d->dataBuffer) continue;
    std::memcpy(buf, d->dataBuffer, static_cast<size_t>(d->dataSize));
    buf += d->dataSize;
  }
}
