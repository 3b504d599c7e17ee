// The attribute dialogs' upward calls, empty until the builder sets them.
#include "attributes/AttributeHooks.h"

AttributeHooks attributeHooks;
