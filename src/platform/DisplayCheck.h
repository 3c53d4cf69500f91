#pragma once

#include <string>
#include <vector>

namespace mirvelo::platform {

// What keeps the application from reaching the X server that it would draw through, in a few
// words ("cannot open the display :99"), found before the application is made: where it finds
// none, the toolkit ends the program by an abort, with a message of its own that blames the
// installation. Empty when the display answers, and when the application would draw through
// another window system (named by the user as QT_QPA_PLATFORM or -platform, or in a Wayland
// session), which it leaves to the toolkit. The arguments are the application's, ending with a
// null pointer.
std::string unreachableDisplay(const std::vector<char*>& arguments);

} // namespace mirvelo::platform
