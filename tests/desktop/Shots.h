// Every state a desktop test checks, kept as a PNG under the build folder
// (desktop-shots/SUITE.TEST/NN-name.png) for a person to look at.
#pragma once

#include <string>

#include "XSession.h"

namespace desktop {

// The folder of the running test's shots, made when missing.
std::string ShotFolder();
// Writes `image` as an RGB PNG; false when the file cannot be written.
bool WritePng(const Image& image, const std::string& path);

}  // namespace desktop
