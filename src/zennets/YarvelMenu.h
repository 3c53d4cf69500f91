#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

namespace mirvelo::zennets {

class Yarvel;
class YarvelRule;

// The title menu: the title picture with a column of six buttons, in a modal frame over the play
// screen.
class YarvelMenu : public QWidget {
    Q_OBJECT
public:
    static const QString TITLE_IMAGE;
    static const QString ZENNET_FIELD;
    static const QString ZENNET_GLADE;
    static const QString ZENNET_BED;
    static const QString INSTRUCTIONS;
    static const QString VISIT_SITE;
    static const QString EXIT;

    // Throws std::runtime_error when the title picture does not decode.
    YarvelMenu(QWidget* parent, Yarvel& yarvel);

    // Opens a new menu over the play canvas and returns at once.
    static void showMenu(Yarvel& yarvel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void selectRule(std::unique_ptr<YarvelRule> rule);
    void giveBackKeys();

    QImage titleImage;
    Yarvel& yarvel;
};

} // namespace mirvelo::zennets
