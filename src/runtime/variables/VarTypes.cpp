// The type table: built-in types, record, array and list types, lookups.
#include "runtime/variables/VarTypes.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/variables/VarMessages.h"

// Numbers each run-time type by its index in TypeTable. Lookups go from that number to the type
// record, and for records on through an index array to the field specs and their names.
// init_type_table has to run before types are built or looked up, as it creates the lists and the
// built-in types. The builders check sizes and nesting, then add names, specs and the type itself.
ZYMList TypeTable = nullptr;
ZYMList TypeStrings = nullptr;
ZYMList TypeFieldSpecs = nullptr;
ZYMList TypeFieldSpecIndexArrays = nullptr;

const char* const EM_PreDefTypeNames[kBuiltInTypeCount] = {
    "NULLTYPE", "Character", "String", "Integer", "Long_Integer", "Serial_In", "Float", "Point", "Response",
    "ResponseList"};
// Indexed by type number, so the order follows the enum from NULLTYPE to FLOAT.
const char* const EM_PreDefTypeFormats[kLastScalarType + 1] = {"", "%c", "%s", "%hd", "%ld", "%s", "%f"};

namespace {

// Values are allocated with 32-bit sizes and record fields keep 16-bit
// offsets; types beyond these are refused rather than laid out wrongly.
constexpr SInt64 kMaxTypeSize = 1 << 24;
// The largest SInt16, the type of FieldSpec::offset.
constexpr SInt64 kMaxRecordSize = 32767;

struct ScalarRow {
  const char* name;
  SInt32 size;
};
// The rows must stay in enum order: init_type_table adds them one by one, and the position becomes
// the type number.
constexpr ScalarRow kScalars[] = {{"NullType", 0}, {"Character", 1},   {"String", kStringValueSize},
                                  {"Integer", 2},  {"long_integer", 4}, {"Serial_In", kStringValueSize},
                                  {"Float", 4}};

// Equal type records by meaning; the union's unused bytes do not count.
SInt16 CompareTypeRecs(const void* item, const void* stored) {
  const auto* a = static_cast<const VarTypeRec*>(item);
  const auto* b = static_cast<const VarTypeRec*>(stored);
  // Zero means equal. Comparing name indices is enough because equal names share one entry in
  // TypeStrings; the same layout under another name is a different type.
  if (a->name != b->name || a->mode != b->mode) return 1;
  switch (a->mode) {
    case SCALAR_VAR:
      return !(a->info.scalar.size == b->info.scalar.size && a->info.scalar.field_specs == b->info.scalar.field_specs);
    case ARRAY_VAR:
      return !(a->info.array.element_type == b->info.array.element_type && a->info.array.count == b->info.array.count);
    case LIST_VAR:
      return a->info.list.element_type != b->info.list.element_type;
  }
  return 1;
}

VarTypeRec* TypeAt(SInt16 type) {
  // The lookups rely on this check: a number out of range, such as the -1 of get_type_num, gives
  // null here instead of reaching the list.
  if (!TypeTable || type < 0 || type >= TypeTable->count) return nullptr;
  return static_cast<VarTypeRec*>(GetFromList(TypeTable, type));
}

SInt16 AddName(const char* name) {
  if (!name) return -1;
  return AddToZYMList(TypeStrings, name, 1);
}

SInt16 AddType(VarTypeRec* rec) { return AddToZYMList(TypeTable, rec, 1); }

// Serves plain scalars, with fieldSpecs -1, and records, with the index of their spec array;
// is_record tells them apart by that sign.
SInt16 AddScalar(const char* name, SInt32 size, SInt16 fieldSpecs) {
  VarTypeRec rec{};
  rec.name = AddName(name);
  rec.info.scalar.size = size;
  rec.info.scalar.field_specs = fieldSpecs;
  rec.mode = SCALAR_VAR;
  return AddType(&rec);
}

SInt16 RefuseTooLarge(const char* name) {
  VarDataErrorf(EMVMTTB, name ? name : "anonymous");
  return NULLTYPE;
}

SInt16 RefuseListInside(const char* name) {
  VarDataErrorf(EMVMLIRA, name ? name : "anonymous");
  return NULLTYPE;
}

// One field of a record being built, its type already resolved.
struct FieldRow {
  std::string name;
  SInt16 type;
  SInt32 arrayCount;
};

// Lays the fields out one after another and adds the record type.
SInt16 BuildRecord(const char* name, const std::vector<FieldRow>& rows) {
  std::vector<SInt16> specs;
  SInt64 offset = 0;
  for (const FieldRow& row : rows) {
    SInt16 type = row.type;
    if (is_list(type)) return RefuseListInside(name);
    if (row.arrayCount != 0) {
      // An array field becomes an anonymous array type, so the size of its type covers all its
      // elements.
      type = AddArrayType(nullptr, row.arrayCount, type);
      if (type == NULLTYPE) return NULLTYPE;
    }
    // Fields of types Character, Long_Integer and three Integers get offsets 0, 1 and 5, and the
    // record takes 11 bytes. Nothing is padded, so a field may lie unaligned in memory.
    FieldSpec spec{AddName(row.name.c_str()), type, static_cast<SInt16>(offset)};
    offset += get_type_size(type);
    // Checked before the next round, so the offset cast to SInt16 above fits.
    if (offset > kMaxRecordSize) return RefuseTooLarge(name);
    specs.push_back(AddToZYMList(TypeFieldSpecs, &spec, 1));
  }
  SInt16 none = 0;
  // The length is given in bytes. An empty record passes length 0 with the address of `none`,
  // since data() of an empty vector may be null.
  SInt16 array = AddBlockToZYMList(TypeFieldSpecIndexArrays, specs.empty() ? &none : specs.data(),
                                   static_cast<SInt16>(specs.size() * sizeof(SInt16)), 1);
  return AddScalar(name, static_cast<SInt32>(offset), array);
}

// A field type that is missing or NullType is a fault of the template.
bool UsableFieldType(SInt16 type) {
  // Rejects both the -1 of a failed name lookup and NULLTYPE. The callers then leave the field
  // out, and the fields after it move up.
  if (type > NULLTYPE && TypeAt(type)) return true;
  AssertFailure("field type exists", __LINE__, __FILE__);
  return false;
}

// Reads a zero-ended text at `*at` within `end`.
bool ReadText(const UInt8** at, const UInt8* end, std::string* out) {
  const UInt8* p = *at;
  while (p < end && *p) ++p;
  // A text that meets the end without a zero byte fails and leaves *at where it was; otherwise *at
  // moves past the zero.
  if (p >= end) return false;
  out->assign(reinterpret_cast<const char*>(*at), static_cast<size_t>(p - *at));
  *at = p + 1;
  return true;
}

// The built-in record made from the named template; a missing or damaged
// one is reported and gives an empty record, so the numbers that follow
// stay the same.
SInt16 BuiltInRecord(const char* typeName, const char* resourceName) {
  Str255 pname;
  CopyCStringToPascal(resourceName, pname);
  Handle h = GetNamedResource('dfld', pname);
  if (!h) {
    VarProgramErrorf(EMVMNDFLD, resourceName);
    return AddRecordTypeFromTemplate(typeName, nullptr);
  }
  const SInt16 type = AddRecordTypeFromResource(typeName, h);
  // The names were read into strings of their own, so the built type does not point into the
  // handle.
  ReleaseResource(h);
  return type;
}

}  // namespace

void init_type_table() {
  // Makes a repeated call start from empty lists, with numbering from 0 again.
  close_type_table();
  TypeTable = InitZYMList(sizeof(VarTypeRec), structure, 16);
  // Set before the first type is added, so that equal types are recognised by meaning from the
  // start.
  if (TypeTable) TypeTable->compare = CompareTypeRecs;
  TypeStrings = InitZYMList(0, Cstring, 16);
  TypeFieldSpecs = InitZYMList(sizeof(FieldSpec), structure, 16);
  TypeFieldSpecIndexArrays = InitIndexList(8);
  // The order gives the enum numbers: scalars 0 to 6, then Point 7, Response 8 and ResponseList 9.
  // The scalars also come first because the templates find field types by name. An array field in
  // a template would take a number ahead of its record and shift those after it.
  for (const ScalarRow& row : kScalars) AddScalar(row.name, row.size, -1);
  BuiltInRecord("Point", "Point");
  BuiltInRecord("Response", "RT");
  AddListType("ResponseList", RESPONSE_TYPE);
}

void close_type_table() {
  // Goes through the addresses of the globals so each can be reset to null, which TypeAt and
  // get_type_num test for.
  for (ZYMList* list : {&TypeTable, &TypeStrings, &TypeFieldSpecs, &TypeFieldSpecIndexArrays}) {
    if (*list) KillList(*list);
    *list = nullptr;
  }
}

SInt16 get_type_num(const char* name) {
  if (!TypeTable || !name) return -1;
  // Counting down lets a later type hide an earlier one of the same name, built-in types included.
  // Anonymous types have no name to compare and are passed over.
  for (SInt16 i = static_cast<SInt16>(TypeTable->count - 1); i >= 0; --i) {
    const char* own = get_type_name(i);
    if (own && stricmp_2(own, name) == 0) return i;
  }
  return -1;
}

const char* get_type_name(SInt16 type) {
  const VarTypeRec* rec = TypeAt(type);
  if (!rec || rec->name < 0) return nullptr;
  return static_cast<const char*>(GetFromList(TypeStrings, rec->name));
}

const char* type_display_name(SInt16 type) {
  // Built-in types take their name from the fixed array, whose spelling can differ from the
  // table's: type 4 shows as "Long_Integer" but is stored as "long_integer".
  if (type >= 0 && type < kBuiltInTypeCount) return EM_PreDefTypeNames[type];
  const char* name = get_type_name(type);
  return name ? name : "anonymous";
}

const VarTypeRec* get_type_rec(SInt16 type) { return TypeAt(type); }

SInt32 get_type_size(SInt16 type) {
  const VarTypeRec* rec = TypeAt(type);
  if (!rec) return 0;
  switch (rec->mode) {
    case SCALAR_VAR:
      return rec->info.scalar.size;
    case ARRAY_VAR:
      // Recurses for arrays of arrays: 10 elements that are each 5 Integers give 10 * (5 * 2) =
      // 100 bytes. AddArrayType's limit keeps the product within 32 bits.
      return rec->info.array.count * get_type_size(rec->info.array.element_type);
    case LIST_VAR:
      return static_cast<SInt32>(sizeof(ZYMList));
  }
  return 0;
}

SInt16 is_record(SInt16 type) {
  const VarTypeRec* rec = TypeAt(type);
  // Records share SCALAR_VAR with plain scalars. The mode is tested first because field_specs has
  // meaning only in that member of the union.
  return rec && rec->mode == SCALAR_VAR && rec->info.scalar.field_specs >= 0;
}

SInt16 is_list(SInt16 type) {
  const VarTypeRec* rec = TypeAt(type);
  return rec && rec->mode == LIST_VAR;
}

SInt16 is_array(SInt16 type) {
  const VarTypeRec* rec = TypeAt(type);
  return rec && rec->mode == ARRAY_VAR;
}

SInt16 get_list_elem_type(SInt16 type) {
  const VarTypeRec* rec = TypeAt(type);
  MENTOVA_ASSERT(rec && rec->mode == LIST_VAR);
  // Repeats the asserted test, so if execution goes on after a failed assertion the answer is
  // NULLTYPE.
  return rec && rec->mode == LIST_VAR ? rec->info.list.element_type : SInt16{NULLTYPE};
}

SInt16 get_array_elem_type(SInt16 type) {
  const VarTypeRec* rec = TypeAt(type);
  return rec && rec->mode == ARRAY_VAR ? rec->info.array.element_type : SInt16{NULLTYPE};
}

SInt32 get_array_count(SInt16 type) {
  const VarTypeRec* rec = TypeAt(type);
  return rec && rec->mode == ARRAY_VAR ? rec->info.array.count : 0;
}

SInt16 get_field_count(SInt16 type) {
  if (!is_record(type)) return 0;
  SInt16 length = 0;
  GetIndexArrayFromList(TypeFieldSpecIndexArrays, TypeAt(type)->info.scalar.field_specs, &length);
  return length;
}

const FieldSpec* get_field_spec(SInt16 type, SInt16 field) {
  if (!is_record(type)) return nullptr;
  SInt16 length = 0;
  SInt16* specs = GetIndexArrayFromList(TypeFieldSpecIndexArrays, TypeAt(type)->info.scalar.field_specs, &length);
  if (!specs || field < 0 || field >= length) return nullptr;
  SInt16 index;
  std::memcpy(&index, specs + field, sizeof index);  // blocks keep no alignment
  return static_cast<const FieldSpec*>(GetFromList(TypeFieldSpecs, index));
}

SInt16 get_field_number(SInt16 type, const char* fieldname) {
  if (!fieldname) return -1;
  // A list has one field, "count", numbered 0; get_field_type gives it the type INT.
  if (is_list(type)) return stricmp_2(fieldname, "count") == 0 ? 0 : -1;
  const SInt16 n = get_field_count(type);
  for (SInt16 i = 0; i < n; ++i) {
    const FieldSpec* spec = get_field_spec(type, i);
    const char* name = spec ? static_cast<const char*>(GetFromList(TypeStrings, spec->name)) : nullptr;
    if (name && stricmp_2(name, fieldname) == 0) return i;
  }
  return -1;
}

SInt16 get_field_type(SInt16 type, SInt16 field) {
  if (is_list(type)) return INT;
  if (is_record(type)) {
    const FieldSpec* spec = get_field_spec(type, field);
    MENTOVA_ASSERT(spec != nullptr);
    return spec ? spec->type : SInt16{NULLTYPE};
  }
  // Plain scalars and arrays end here, having no fields.
  VarProgramError(VarMessage(EMVMTINAF));
  return NULLTYPE;
}

SInt16 AddRecordTypeFromTemplate(const char* name, const FieldTemplate* templates) {
  std::vector<FieldRow> rows;
  // A null template gives no rows and so an empty record, which BuiltInRecord uses as its
  // fallback.
  for (const FieldTemplate* t = templates; t && t->name; ++t) {
    SInt16 type = t->type > 0 ? t->type : get_type_num(t->type_name);
    if (!UsableFieldType(type)) continue;
    rows.push_back({t->name, type, t->array_count});
  }
  return BuildRecord(name, rows);
}

SInt16 AddRecordTypeFromResource(const char* name, Handle resource) {
  const SInt32 size = resource && *resource ? GetHandleSize(resource) : 0;
  const auto* at = resource && *resource ? reinterpret_cast<const UInt8*>(*resource) : nullptr;
  const UInt8* end = at ? at + size : nullptr;
  std::vector<FieldRow> rows;
  // The field count takes two bytes. A null or emptied handle has size 0, so it counts as damaged
  // before `at` is read.
  bool damaged = size < 2;
  if (!damaged) {
    // Numbers are stored high byte first: bytes 0 and 3 mean three fields. Each field is a
    // zero-ended name, a zero-ended type name and a four-byte array count.
    const SInt16 count = static_cast<SInt16>((at[0] << 8) | at[1]);
    at += 2;
    damaged = count < 0;
    for (SInt16 i = 0; i < count && !damaged; ++i) {
      FieldRow row;
      std::string typeName;
      // The order matters: each read moves `at`, and the last test then makes sure the four count
      // bytes are there.
      if (!ReadText(&at, end, &row.name) || !ReadText(&at, end, &typeName) || end - at < 4) {
        damaged = true;
        break;
      }
      // The first byte is widened to unsigned because a value of 128 or more shifted by 24 does
      // not fit a signed int.
      row.arrayCount = static_cast<SInt32>(static_cast<UInt32>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]);
      at += 4;
      row.type = get_type_num(typeName.c_str());
      if (UsableFieldType(row.type)) rows.push_back(row);
    }
  }
  if (damaged) {
    VarProgramErrorf(EMVMNDFLD, name ? name : "anonymous");
    // Drops the fields read before the damage, so the record is built empty rather than in part,
    // and still gets a type number.
    rows.clear();
  }
  return BuildRecord(name, rows);
}

SInt16 AddArrayType(const char* name, SInt32 count, SInt16 elemType) {
  if (is_list(elemType)) return RefuseListInside(name);
  // Widened before multiplying, as the product may exceed 32 bits. The limit of 16,777,216 bytes
  // allows 65,536 Strings of 256 bytes and refuses one more; a count of 0 is accepted.
  if (count < 0 || static_cast<SInt64>(count) * get_type_size(elemType) > kMaxTypeSize) return RefuseTooLarge(name);
  VarTypeRec rec{};
  rec.name = AddName(name);
  rec.info.array.element_type = elemType;
  rec.info.array.count = count;
  rec.mode = ARRAY_VAR;
  return AddType(&rec);
}

SInt16 AddListType(const char* name, SInt16 elemType) {
  // Records and arrays may be elements. No size check is needed, since a list type has the same
  // size whatever it holds.
  if (is_list(elemType)) return RefuseListInside(name);
  VarTypeRec rec{};
  rec.name = AddName(name);
  rec.info.list.element_type = elemType;
  rec.mode = LIST_VAR;
  return AddType(&rec);
}
