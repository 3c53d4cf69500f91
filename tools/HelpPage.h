#pragma once

#include <QString>

namespace mirvelo::tools {

// Writes zennets.html, the help page for the adult who sets the game up, into dir.
void writeHelpPage(const QString& dir);

} // namespace mirvelo::tools
