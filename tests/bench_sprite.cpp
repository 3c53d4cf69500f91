#include "util/Sprite.h"

#include <QPainter>
#include <QtTest>

using mirvelo::util::Sprite;

// The butterfly moves and turns at every paint in which the pointer moved: the cost of one such
// draw, and of a draw that only paints, to tell the turn from the painting.
class SpriteBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void drawWithTurn();
    void drawWithoutMotion();

private:
    QImage picture;
    QImage canvas;
};

void SpriteBench::initTestCase()
{
    // 80 x 80 like the butterfly: soft edges, so that the alpha varies.
    picture = QImage(80, 80, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 120, 40));
    painter.drawEllipse(4, 10, 34, 50);
    painter.drawEllipse(42, 10, 34, 50);
    painter.setBrush(QColor(60, 30, 20));
    painter.drawEllipse(34, 8, 12, 64);
    painter.end();

    canvas = QImage(1280, 1024, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
}

void SpriteBench::drawWithTurn()
{
    Sprite sprite(QSize(1280, 1024), picture);
    QPainter painter(&canvas);
    bool there = false;
    // Two targets far apart: every draw jumps to the other one and turns the picture.
    QBENCHMARK {
        there = !there;
        sprite.moveTo(there ? 700 : 600, there ? 560 : 500);
        sprite.draw(painter);
    }
}

void SpriteBench::drawWithoutMotion()
{
    Sprite sprite(QSize(1280, 1024), picture);
    QPainter painter(&canvas);
    sprite.draw(painter);
    QBENCHMARK {
        sprite.draw(painter);
    }
}

QTEST_MAIN(SpriteBench)
#include "bench_sprite.moc"
