// What the shell has loaded and which of its experiments is current. The
// shell sets both as scripts and projects come and go; the run-time and the
// toolkit read them.
#pragma once

// Values of `loadedState`.
enum : short { none_loaded = 0, script_loaded = 1, project_loaded = 2 };

extern short loadedState;
extern short CurrentInChange;  // 1-based item of the current experiment in the experiment menu; 0 none
