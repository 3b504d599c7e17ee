// The system's alert sounds, made by this layer, and the beep player that
// plays them on the audio back end (StartAudio installs it, SetBeepPlayer).
//
// The sounds are our own short tones, one for each alert sound name the
// system offers ("Simple Beep", "Indigo", "Quack", "Sosumi", "Wild Eep",
// "Droplet"); SysBeep sounds "Simple Beep". Names are matched without
// regard to ASCII case, as the original file system matched them, and are
// only looked up in that table: a name never reaches the file system. Each
// sound plays through SndPlay on a thread of its own, so the caller never
// waits; a few may sound at once, more are not heard.
#pragma once

#include <string>
#include <vector>

#include "platform/system/Beep.h"

// The sound SysBeep plays.
inline constexpr const char* kSysBeepSoundName = "Simple Beep";

// The 'snd ' resource bytes (format 1, 16-bit mono at 44.1 kHz) of the
// named system sound; empty when there is none of that name.
std::vector<uint8_t> SystemSoundBytes(const std::string& name);

// The one player; it lives as long as the process.
BeepPlayer* AudioBeepPlayer();
