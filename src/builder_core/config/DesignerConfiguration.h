// The builder's designer configuration: the catalogue of event, action and
// attribute types read once at start-up from the application's resources.
//
// Neutral form until the builder's own work: there is nothing to read yet,
// but the catalogue's records are laid down here for the Parts that read
// them.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"

struct TypeDesc;

// One attribute that objects of a type can have.
struct TypeAttribDesc {
  char defName[32];   // names the 'attr' and 'tmnu' resources
  char attrib[32];    // the script attribute written into objects
  char prompt[32];    // length-prefixed
  char cprompt[32];
  char dcod[32];      // the editor of the value
  char message[256];  // the text handed to the editor
  char defval[64];
  char multiple;
  char smartDialog;
  char flags[32];
  TypeDesc* inType;
};

// An event type, an action type or a named attribute set.
struct TypeDesc {
  char name[32];
  char prompt[32];  // length-prefixed
  char direct[32];
  char duration[64];
  char flags[128];
  SInt32 iconID;
  RGBColor color;
  short attribCount;
  TypeAttribDesc* attribs;
};

void ReadDesignerConfiguration();

// The data types of subject-information items; `attribs` lists them.
extern TypeDesc dataTypes;
