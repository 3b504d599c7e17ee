// Object lists of related builder objects and the recognisers of the
// expression forms by which a value refers to an entry or an attribute.
//
// Declarations the crossing forms need; the object lists' own work adds
// the rest.
#pragma once

// 1 when `expr` refers to the entry `reference` ("@name", "GetToks(name)";
// with `canQuote` also with the name in double quotes), ignoring case.
short ReferenceForm(char* expr, char* reference, short canQuote);
// 1 when `expr` refers to attribute `attrib` of entry `ref`.
short AttributeRefForm(char* expr, char* ref, char* attrib, short canQuoteFirst);
// 1 when `expr` refers to attribute `low` of attribute `attrib` of entry `ref`.
short AttribAttribRefForm(char* expr, char* ref, char* attrib, char* low);
