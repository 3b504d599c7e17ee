// The movie module is resident in the program: its 'QorX' registration
// binds to its main.
#include "stimuli/movie/MovieRegistration.h"

#include "runtime/extensions/RegistrationTables.h"
#include "stimuli/movie/MovieDevice.h"

void InstallMovieHooks() { SetResidentQORXMain("Movie", Movie_Main); }
