#include "platform/Control.h"

#include "platform/MediaPlayerControl.h"

#include <stdexcept>

namespace mirvelo::platform {

Control::Control(QWidget* parent)
    : QWidget(parent)
{
    // The host is never shown: hiding it explicitly keeps it hidden when the parent is shown.
    hide();
}

Control* createControl(QWidget* parent, const QString& progId)
{
    // ProgIDs name registry keys, which match without regard to case.
    if (progId.compare(QLatin1String(MediaPlayerControl::PROG_ID), Qt::CaseInsensitive) == 0)
        return new MediaPlayerControl(parent);
    throw std::runtime_error("cannot create the control \"" + progId.toStdString()
                             + "\": no such control is registered");
}

} // namespace mirvelo::platform
