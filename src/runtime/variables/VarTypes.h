// The type table of the run-time values: the scalar types, the records
// built from 'dfld' templates and declarations, arrays and lists. A type
// is a number, an index into `TypeTable`; names, field specs and the
// field-spec arrays of records live in three lists beside it, each storing
// an equal item once.
//
// Records are packed: each field sits at the sum of the sizes of the
// fields before it. A list value is a host pointer to a `ZYMList`, so a
// list type is sizeof(ZYMList) bytes; lists cannot be fields of records
// or elements of arrays.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// The fixed types, numbered as they are made.
enum var_type : SInt16 {
  NULLTYPE = 0,
  CHAR = 1,
  STRING = 2,
  INT = 3,
  LONGINT = 4,
  SERIALIN = 5,
  FLOAT = 6,
  // The built-in records and the response list made from them.
  POINT_TYPE = 7,
  RESPONSE_TYPE = 8,
  RESPONSE_LIST_TYPE = 9,
};
// Types above this one are records, arrays or lists.
constexpr SInt16 kLastScalarType = FLOAT;
constexpr SInt16 kBuiltInTypeCount = 10;
// Bytes of a String or Serial_In value: 255 characters and the terminator.
constexpr SInt32 kStringValueSize = 256;

enum VarTypeMode : SInt32 {
  SCALAR_VAR = 0,
  ARRAY_VAR = 1,
  LIST_VAR = 2,
};

struct VarScalarInfo {
  SInt32 size;         // bytes of a value
  SInt16 field_specs;  // index in TypeFieldSpecIndexArrays; -1 for a plain scalar
};
struct VarArrayInfo {
  SInt16 element_type;
  SInt32 count;
};
struct VarListInfo {
  SInt16 element_type;
};

struct VarTypeRec {
  SInt16 name;  // index in TypeStrings, -1 for an anonymous type
  union {
    VarScalarInfo scalar;
    VarArrayInfo array;
    VarListInfo list;
  } info;
  VarTypeMode mode;
};

struct FieldSpec {
  SInt16 name;    // index in TypeStrings
  SInt16 type;
  SInt16 offset;  // bytes from the start of the record
};

// One row of a record description; an array of them ends with a null name.
struct FieldTemplate {
  const char* name;
  SInt16 type;            // a type number, or 0 or less to look up `type_name`
  const char* type_name;
  SInt32 array_count;     // 0 for a plain field
};

extern ZYMList TypeTable;
extern ZYMList TypeStrings;
extern ZYMList TypeFieldSpecs;
extern ZYMList TypeFieldSpecIndexArrays;

// Display names of the built-in types (10) and the text formats of the
// scalar ones (7), for the variables dialog.
extern const char* const EM_PreDefTypeNames[kBuiltInTypeCount];
extern const char* const EM_PreDefTypeFormats[kLastScalarType + 1];

// (Re)makes the four lists and the built-in types; "Point" and "Response"
// come from the named 'dfld' resources "Point" and "RT".
void init_type_table();
void close_type_table();

// The type of that name (case-insensitive, the latest first), or -1.
SInt16 get_type_num(const char* name);
// The type's name, or null for an anonymous or unknown type.
const char* get_type_name(SInt16 type);
// A name for messages: the display name of a built-in type, else its own
// name, else "anonymous".
const char* type_display_name(SInt16 type);
SInt32 get_type_size(SInt16 type);
// Null for a number that is no type.
const VarTypeRec* get_type_rec(SInt16 type);
SInt16 is_record(SInt16 type);
SInt16 is_list(SInt16 type);
SInt16 is_array(SInt16 type);
SInt16 get_list_elem_type(SInt16 type);
SInt16 get_array_elem_type(SInt16 type);
SInt32 get_array_count(SInt16 type);
// Fields of a record type (0 for any other type).
SInt16 get_field_count(SInt16 type);
SInt16 get_field_number(SInt16 type, const char* fieldname);
SInt16 get_field_type(SInt16 type, SInt16 field);
// The spec of field `field` of a record type, or null.
const FieldSpec* get_field_spec(SInt16 type, SInt16 field);

// Builders; a null name makes an anonymous type, and a type equal to an
// existing one answers the existing number. A refused type answers
// NULLTYPE after its message.
SInt16 AddRecordTypeFromResource(const char* name, Handle resource);
SInt16 AddRecordTypeFromTemplate(const char* name, const FieldTemplate* templates);
SInt16 AddArrayType(const char* name, SInt32 count, SInt16 elemType);
SInt16 AddListType(const char* name, SInt16 elemType);
