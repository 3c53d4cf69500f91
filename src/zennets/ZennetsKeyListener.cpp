#include "zennets/ZennetsKeyListener.h"

#include "util/SoundTrack.h"
#include "zennets/BoardLayout.h"
#include "zennets/YarvelMenu.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <cstdio>
#include <exception>

namespace mirvelo::zennets {

void Yarvel::ZennetsKeyListener::keyReleased(const QKeyEvent& e)
{
    if (e.isAutoRepeat())
        return; // a held key acts once, when it is let go (see platform/HeldKeys.h)
    if (e.key() == Qt::Key_Escape) {
        yarvel.gameSound->suspend();
        try {
            YarvelMenu::showMenu(yarvel);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "yarvel: %s\n", failure.what());
            QCoreApplication::exit(1);
        }
        return;
    }
    if ((e.modifiers() & Qt::AltModifier) && e.key() == Qt::Key_F4) {
        yarvel.disposeDisplay();
        return;
    }
    if (!yarvel.isLastDone())
        return; // the level is not over yet
    if (e.key() == Qt::Key_Backspace) {
        yarvel.zennets = yarvel.zennets == yarvel.current ? yarvel.history : yarvel.current;
        yarvel.paintBuffer(yarvel.rect());
        return;
    }
    yarvel.resetGame();
    yarvel.intro();
}

} // namespace mirvelo::zennets
