// The extension registry's globals.
#include "runtime/extensions/ExtensionGlobals.h"

ZYMList Extensions = nullptr;
SInt16 QORXerror = 0;
int g_sArgCount = 0;
ZYMList QORXmessages = nullptr;
