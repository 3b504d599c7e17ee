// Nothing is loaded at start.
#include "foundations/environment/LoadedState.h"

short loadedState = none_loaded;
short CurrentInChange = 0;
