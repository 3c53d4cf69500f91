#include "zennets/Yarvel.h"

// Being written: the play canvas. Only what the boards call is here yet.
namespace mirvelo::zennets {

void Yarvel::paintControl(QPainter*, int, int, int, int) {}

} // namespace mirvelo::zennets
