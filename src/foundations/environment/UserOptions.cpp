// The user's options, at their defaults until the shell reads the settings.
#include "foundations/environment/UserOptions.h"

OptionRecord options;
