// The script engine as the fuzz targets drive it: the application's own
// texts, a scratch default folder holding copies of the script fixtures'
// included and data files, messages answered without a dialog and a file
// chooser that cancels, so a script from the input reads, and is
// evaluated, as the program would with nobody at the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzz {

// Sets the engine up once; false when the application's resource file was
// not built.
bool UseScriptEngine();
// The scratch default folder scripts are read from.
const std::string& ScriptFolder();
// Opens the script file `name` of that folder, evaluates every entry and
// every attribute of it (within a shelter, so a cancel comes back here),
// and closes it. The number of messages the engine reported.
int ReadAndEvaluateScript(const std::string& name);
// The same, with `between` run while the script stays open after the
// first evaluation, and every entry and attribute evaluated again after it.
int ReadAndEvaluateScriptTwice(const std::string& name, const std::function<void()>& between);

}  // namespace fuzz
