#include "zennets/YarvelMenu.h"

#include "zennets/Yarvel.h"
#include "zennets/YarvelRule.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace mirvelo::zennets {

const QString YarvelMenu::TITLE_IMAGE = QStringLiteral("/com/mirvelo/zennets/title.png");
const QString YarvelMenu::ZENNET_FIELD = QStringLiteral("Zennet field");
const QString YarvelMenu::ZENNET_GLADE = QStringLiteral("Zennet glade");
const QString YarvelMenu::ZENNET_BED = QStringLiteral("Zennet bed");
const QString YarvelMenu::INSTRUCTIONS = QStringLiteral("Instructions (read first)");
const QString YarvelMenu::VISIT_SITE = QStringLiteral("Visit site");
const QString YarvelMenu::EXIT = QStringLiteral("Exit");

namespace {

// The menu's frame: a one-pixel border around the menu canvas, a child of the play window over
// the play canvas. A second top-level window would be placed, stacked and given the focus by
// each window manager its own way (panels shown over the game, full screen dropped, the game
// dimmed); one window behaves alike under all of them. So the menu is modal by the game's own
// hand: while it shows, the play canvas takes no pointer event and no key, and neither a click
// nor Tab gives it the focus.
class MenuFrame : public QWidget {
public:
    explicit MenuFrame(Yarvel& yarvel)
        : QWidget(yarvel.window())
        , yarvel(yarvel)
        , canvasFocus(yarvel.focusPolicy())
    {
        yarvel.installEventFilter(this);
    }

    // Centred on the rectangle of the display's size at (0, 0), where the play canvas begins.
    // A window manager that tiles its windows gives the play window less than it asked for,
    // one monitor of several, say: there the menu is centred on the part of the canvas that
    // the play window shows, so that it shows whole.
    void place()
    {
        const QSize bounds = QGuiApplication::primaryScreen()->virtualGeometry().size();
        const QSize shown = bounds.boundedTo(yarvel.size());
        const int h = std::min(height(), shown.height());
        const int w = std::min(width(), shown.width());
        const QPoint place((shown.width() - w) / 2, (shown.height() - h) / 2);
        move(yarvel.mapTo(yarvel.window(), place));
    }

protected:
    // Painted here rather than set as the frame's palette: the buttons would inherit a new
    // palette with every showing, and the style keeps the pictures of drawn buttons by palette,
    // so each showing would add a set that is never drawn again.
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(10, 137, 22));
    }

    void showEvent(QShowEvent*) override { yarvel.setFocusPolicy(Qt::NoFocus); }
    void hideEvent(QHideEvent*) override { yarvel.setFocusPolicy(canvasFocus); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!isVisible())
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            place();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

private:
    Yarvel& yarvel;
    const Qt::FocusPolicy canvasFocus;
};

// A window or the menu's frame goes once the handler that closes it has returned.
void disposeWindow(QWidget* window)
{
    window->hide();
    window->deleteLater();
}

// The desktop opens the page in its own program; whether it can is not the game's concern.
void openHelpPage()
{
    const QString path = QString(Yarvel::HELP_URL).replace('\\', '/');
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(path)));
}

void openSite()
{
    QDesktopServices::openUrl(QUrl(Yarvel::SITE_URL));
}

} // namespace

YarvelMenu::YarvelMenu(QWidget* parent, Yarvel& yarvel)
    : QWidget(parent)
    , titleImage(QStringLiteral(":") + TITLE_IMAGE)
    , yarvel(yarvel)
{
    if (titleImage.isNull())
        throw std::runtime_error("cannot decode the picture " + TITLE_IMAGE.toStdString());

    const std::pair<QString, std::function<void()>> buttons[] = {
        {ZENNET_FIELD, [this] { selectRule(std::make_unique<ZennetField>()); }},
        {ZENNET_GLADE, [this] { selectRule(std::make_unique<ZennetGlade>()); }},
        {ZENNET_BED, [this] { selectRule(std::make_unique<ZennetBed>()); }},
        {INSTRUCTIONS, openHelpPage},
        {VISIT_SITE, openSite},
        {EXIT, [this] {
             disposeWindow(parentWidget());
             disposeWindow(this->yarvel.window());
         }},
    };
    // A column 200 pixels wide, 70 pixels in from the right edge of the title picture, from
    // y = 150 down, 8 pixels between the buttons.
    int top = 150;
    const int left = titleImage.width() - 70 - 200;
    for (const auto& [caption, action] : buttons) {
        auto* button = new QPushButton(caption, this);
        button->setGeometry(left, top, 200, button->sizeHint().height());
        top = button->geometry().y() + button->height() + 8;
        connect(button, &QPushButton::clicked, this, action);
    }
    resize(titleImage.size());
}

void YarvelMenu::showMenu(Yarvel& yarvel)
{
    auto frame = std::make_unique<MenuFrame>(yarvel);
    auto* menu = new YarvelMenu(frame.get(), yarvel);
    menu->move(1, 1);
    frame->resize(menu->width() + 2, menu->height() + 2);

    frame->place();
    frame->raise();
    frame->show();
    // The keys go to the menu at once, to its first button as a new window would give them; in
    // a window not in use now, once the game is in use again.
    menu->findChild<QPushButton*>()->setFocus(Qt::ActiveWindowFocusReason);
    frame.release();
}

void YarvelMenu::paintEvent(QPaintEvent*)
{
    QPainter gc(this);
    gc.drawImage(0, 0, titleImage);
}

// Key releases reach the menu from whichever of its buttons has the focus.
void YarvelMenu::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return; // a held key acts once, when it is let go (see platform/HeldKeys.h)
    if (event->key() == Qt::Key_Escape) {
        disposeWindow(parentWidget());
        giveBackKeys();
    } else if ((event->modifiers() & Qt::AltModifier) && event->key() == Qt::Key_F4)
        yarvel.disposeDisplay();
}

void YarvelMenu::selectRule(std::unique_ptr<YarvelRule> rule)
{
    disposeWindow(parentWidget());
    giveBackKeys();
    yarvel.setRule(std::move(rule));
}

// With the menu gone the keys reach the play canvas again.
void YarvelMenu::giveBackKeys()
{
    yarvel.setFocus();
}

} // namespace mirvelo::zennets
