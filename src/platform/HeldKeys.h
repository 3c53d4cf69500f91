#pragma once

namespace mirvelo::platform {

// A key held down acts once, when it is let go. The X server's auto-repeat sends a release and a
// press with each repeat of a held key, and the toolkit tells such a release from a real one only
// when it finds the press already waiting behind it, which on a busy machine it often does not
// yet. So the game asks the X server, through its keyboard extension, to send a held key's
// repeats as presses alone and its release only when it is let go. Elsewhere nothing is asked:
// other window systems mark the repeats themselves, which the game's key handlers look at.
// True where the X server has agreed.
bool sendReleasesOnlyWhenLetGo();

} // namespace mirvelo::platform
