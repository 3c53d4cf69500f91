#pragma once

#include <QString>

namespace mirvelo::tools {

// Synthesises track1.wav .. track4.wav (the game tracks) and final.wav into dir:
// 16-bit PCM, mono, 22050 Hz.
void writeMusic(const QString& dir);

} // namespace mirvelo::tools
