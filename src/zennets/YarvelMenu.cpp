#include "zennets/YarvelMenu.h"

#include "platform/WindowManager.h"
#include "zennets/Yarvel.h"
#include "zennets/YarvelRule.h"

#include <QCloseEvent>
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

// The menu's modal window, for the window manager a dialogue of the play window that task lists
// leave out. Closed by the window system (Alt+F4 acted on before the game sees the key), it ends
// the program as Alt+F4 in the menu does.
class MenuWindow : public QWidget {
public:
    MenuWindow(Yarvel& yarvel)
        : QWidget(yarvel.window(), Qt::Dialog | Qt::FramelessWindowHint)
        , yarvel(yarvel)
    {
        setWindowModality(Qt::ApplicationModal);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    // A one-pixel border around the menu canvas. Painted here rather than set as the window's
    // palette: the buttons would inherit a new palette with every showing, and the style keeps
    // the pictures of drawn buttons by palette, so each showing would add a set that is never
    // drawn again.
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(10, 137, 22));
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (event->spontaneous())
            yarvel.disposeDisplay();
        QWidget::closeEvent(event);
    }

private:
    Yarvel& yarvel;
};

// The menu's window goes once the handler that closes it has returned.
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
             disposeWindow(window());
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
    auto* window = new MenuWindow(yarvel);
    YarvelMenu* menu = nullptr;
    try {
        menu = new YarvelMenu(window, yarvel);
    } catch (...) {
        delete window;
        throw;
    }
    menu->move(1, 1);
    window->resize(menu->width() + 2, menu->height() + 2);

    // Centred on the rectangle of the display's size at (0, 0), as the play window is placed.
    const QRect bounds = QGuiApplication::primaryScreen()->virtualGeometry();
    const int h = std::min(window->height(), bounds.height());
    const int w = std::min(window->width(), bounds.width());
    window->move((bounds.width() - w) / 2, (bounds.height() - h) / 2);
    platform::WindowManager::showDialog(*window);
    window->activateWindow();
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
        return;
    if (event->key() == Qt::Key_Escape) {
        disposeWindow(window());
        giveBackKeys();
    } else if ((event->modifiers() & Qt::AltModifier) && event->key() == Qt::Key_F4)
        yarvel.disposeDisplay();
}

void YarvelMenu::selectRule(std::unique_ptr<YarvelRule> rule)
{
    disposeWindow(window());
    giveBackKeys();
    yarvel.setRule(std::move(rule));
}

// Focus given to a widget counts only in the active window, and with the menu gone no window
// may be active: the play window takes it back, so that the keys reach the canvas.
void YarvelMenu::giveBackKeys()
{
    yarvel.activateWindow();
    yarvel.setFocus();
}

} // namespace mirvelo::zennets
