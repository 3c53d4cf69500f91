// The game's pictures, drawn with QPainter: simple bright shapes with dark outlines, so that they
// still read when the game turns them grey. The title picture is drawn in true colour and then
// reduced to a 256-colour palette of its own (median cut).

#include "Pictures.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace mirvelo::tools {
namespace {

constexpr double PI = std::numbers::pi;
const QColor GAME_BACKGROUND(217, 221, 117);

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPen outline(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ---- the four pictures, each drawn into a 120 x 120 square ----

// A smiling sun with twelve rays.
void paintSun(QPainter& p)
{
    const QPointF c(60, 60);
    const QColor dark(100, 44, 0);
    QPainterPath rays;
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * PI * i / 12 - PI / 2;
        const double tip = i % 2 ? 50 : 57;
        const double side = 2 * PI / 12 * 0.42;
        QPainterPath ray;
        ray.moveTo(c + QPointF(std::cos(a - side), std::sin(a - side)) * 30);
        ray.lineTo(c + QPointF(std::cos(a), std::sin(a)) * tip);
        ray.lineTo(c + QPointF(std::cos(a + side), std::sin(a + side)) * 30);
        ray.closeSubpath();
        rays = rays.united(ray);
    }
    p.setPen(outline(dark, 3.2));
    p.setBrush(QColor(236, 92, 16)); // deeper than the disk, so that the rays stay darker in grey
    p.drawPath(rays);

    QRadialGradient disk(c - QPointF(10, 12), 48);
    disk.setColorAt(0, QColor(255, 246, 140));
    disk.setColorAt(0.55, QColor(255, 222, 40));
    disk.setColorAt(1, QColor(250, 184, 16));
    p.setBrush(disk);
    p.drawEllipse(c, 37, 37);

    // Face: eyes, rosy cheeks, a wide smile.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 120, 90, 150));
    p.drawEllipse(QPointF(38, 68), 7, 5);
    p.drawEllipse(QPointF(82, 68), 7, 5);
    p.setBrush(dark);
    p.drawEllipse(QPointF(47, 52), 4.5, 6.5);
    p.drawEllipse(QPointF(73, 52), 4.5, 6.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(48.5, 50), 1.6, 2.0);
    p.drawEllipse(QPointF(74.5, 50), 1.6, 2.0);
    p.setPen(outline(dark, 4));
    p.setBrush(Qt::NoBrush);
    QPainterPath smile;
    smile.moveTo(44, 68);
    smile.cubicTo(50, 82, 70, 82, 76, 68);
    p.drawPath(smile);
}

// A ladybird seen from above, head up.
void paintLadybird(QPainter& p)
{
    const QColor black(28, 24, 30);
    // Legs and antennae.
    p.setPen(outline(black, 4));
    p.setBrush(Qt::NoBrush);
    for (int side : { -1, 1 }) {
        p.drawLine(QPointF(60 + side * 30, 46), QPointF(60 + side * 52, 36));
        p.drawLine(QPointF(60 + side * 36, 68), QPointF(60 + side * 56, 70));
        p.drawLine(QPointF(60 + side * 30, 92), QPointF(60 + side * 50, 108));
        QPainterPath antenna;
        antenna.moveTo(60 + side * 6, 16);
        antenna.quadTo(60 + side * 10, 6, 60 + side * 18, 5);
        p.drawPath(antenna);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(black);
    p.drawEllipse(QPointF(42, 5), 4, 4);
    p.drawEllipse(QPointF(78, 5), 4, 4);

    // Head.
    p.setPen(outline(black, 3));
    p.drawEllipse(QPointF(60, 28), 19, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(52, 21), 4.5, 4.5);
    p.drawEllipse(QPointF(68, 21), 4.5, 4.5);

    // Shell.
    const QRectF shell(15, 30, 90, 86);
    QRadialGradient red(QPointF(44, 52), 70);
    red.setColorAt(0, QColor(255, 92, 70));
    red.setColorAt(0.6, QColor(234, 30, 30));
    red.setColorAt(1, QColor(190, 14, 20));
    p.setPen(outline(black, 3.5));
    p.setBrush(red);
    p.drawEllipse(shell);
    // The parting of the wing cases and the spots.
    p.drawLine(QPointF(60, 31), QPointF(60, 115));
    p.setPen(Qt::NoPen);
    p.setBrush(black);
    p.drawEllipse(QPointF(60, 40), 9, 7);
    const std::array<QPointF, 3> spots { QPointF(38, 58), QPointF(35, 84), QPointF(47, 103) };
    const std::array<double, 3> radii { 9.5, 9, 7 };
    for (std::size_t i = 0; i < spots.size(); ++i) {
        p.drawEllipse(spots[i], radii[i], radii[i]);
        p.drawEllipse(QPointF(120 - spots[i].x(), spots[i].y()), radii[i], radii[i]);
    }
    // A shine on the shell.
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QPointF(33, 44), 7, 4);
}

// A round fish swimming to the left.
void paintFish(QPainter& p)
{
    const QColor navy(18, 42, 96);
    const QColor fin(255, 190, 40);
    p.setPen(outline(navy, 3.2));

    // Tail and fins behind the body.
    QPainterPath tail;
    tail.moveTo(84, 60);
    tail.cubicTo(96, 44, 106, 30, 116, 24);
    tail.cubicTo(110, 46, 110, 74, 116, 96);
    tail.cubicTo(106, 90, 96, 76, 84, 60);
    p.setBrush(fin);
    p.drawPath(tail);
    QPainterPath top;
    top.moveTo(36, 32);
    top.cubicTo(44, 8, 70, 8, 80, 34);
    p.drawPath(top);
    QPainterPath bottom;
    bottom.moveTo(46, 90);
    bottom.cubicTo(52, 108, 66, 110, 72, 90);
    p.drawPath(bottom);

    // Body.
    QPainterPath body;
    body.moveTo(6, 60);
    body.cubicTo(12, 26, 60, 14, 92, 60);
    body.cubicTo(60, 106, 12, 94, 6, 60);
    QLinearGradient blue(0, 24, 0, 100);
    blue.setColorAt(0, QColor(70, 170, 250));
    blue.setColorAt(1, QColor(24, 96, 210));
    p.setBrush(blue);
    p.drawPath(body);

    // Two light stripes, clipped to the body.
    p.save();
    p.setClipPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 232, 255));
    p.drawEllipse(QPointF(74, 60), 7, 40);
    p.drawEllipse(QPointF(52, 60), 6, 40);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);

    // Side fin, eye and smile.
    QPainterPath side;
    side.moveTo(44, 62);
    side.cubicTo(52, 56, 62, 60, 60, 70);
    side.cubicTo(54, 74, 48, 70, 44, 62);
    p.setBrush(fin);
    p.drawPath(side);
    p.setPen(outline(navy, 2.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(26, 52), 9.5, 9.5);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawEllipse(QPointF(24, 53), 5, 5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(22.5, 51), 1.7, 1.7);
    p.setPen(outline(navy, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth;
    mouth.moveTo(12, 70);
    mouth.quadTo(18, 76, 24, 72);
    p.drawPath(mouth);
}

// A smiling flower with six petals on a stem with two leaves.
void paintFlower(QPainter& p)
{
    const QColor dark(92, 10, 52);
    const QColor green(58, 170, 62);
    const QColor darkGreen(20, 80, 28);
    const QPointF c(60, 50);

    // Stem and leaves.
    p.setPen(outline(darkGreen, 3));
    QPainterPath stem;
    stem.moveTo(56, 80);
    stem.lineTo(64, 80);
    stem.cubicTo(63, 96, 63, 108, 64, 118);
    stem.lineTo(56, 118);
    stem.cubicTo(57, 108, 57, 96, 56, 80);
    p.setBrush(green);
    p.drawPath(stem);
    for (int side : { -1, 1 }) {
        QPainterPath leaf;
        leaf.moveTo(60, 112);
        leaf.cubicTo(60 + side * 12, 92, 60 + side * 34, 88, 60 + side * 46, 94);
        leaf.cubicTo(60 + side * 38, 108, 60 + side * 20, 116, 60, 112);
        p.drawPath(leaf);
        p.drawLine(QPointF(60 + side * 4, 109), QPointF(60 + side * 34, 96));
    }

    // Petals.
    QRadialGradient pink(c, 50);
    pink.setColorAt(0, QColor(255, 190, 225));
    pink.setColorAt(0.3, QColor(246, 100, 175));
    pink.setColorAt(1, QColor(222, 36, 136));
    p.setPen(outline(dark, 3));
    p.setBrush(pink);
    QPainterPath petals;
    for (int i = 0; i < 6; ++i) {
        const double a = 2 * PI * i / 6 - PI / 2;
        QPainterPath petal;
        QTransform turn;
        turn.translate(c.x(), c.y());
        turn.rotateRadians(a);
        petal.addEllipse(QPointF(29, 0), 20, 16);
        petals = petals.united(turn.map(petal));
    }
    p.drawPath(petals);
    // Petal creases toward the middle.
    p.setPen(outline(QColor(200, 40, 120), 2));
    for (int i = 0; i < 6; ++i) {
        const double a = 2 * PI * i / 6 - PI / 2;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 24, c + QPointF(std::cos(a), std::sin(a)) * 36);
    }

    // The middle, with a face.
    QRadialGradient yellow(c - QPointF(5, 6), 26);
    yellow.setColorAt(0, QColor(255, 248, 150));
    yellow.setColorAt(1, QColor(255, 196, 20));
    p.setPen(outline(QColor(140, 80, 0), 3));
    p.setBrush(yellow);
    p.drawEllipse(c, 20, 20);
    const QColor face(90, 45, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawEllipse(QPointF(53, 46), 3, 4.2);
    p.drawEllipse(QPointF(67, 46), 3, 4.2);
    p.setPen(outline(face, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath smile;
    smile.moveTo(51, 56);
    smile.quadTo(60, 64, 69, 56);
    p.drawPath(smile);
}

// ---- the butterfly, 80 x 80, head toward the top ----

void paintButterfly(QPainter& p)
{
    const QColor dark(40, 22, 70);
    p.setPen(outline(dark, 2.4));

    for (int side : { -1, 1 }) {
        p.save();
        if (side < 0) {
            p.translate(80, 0);
            p.scale(-1, 1);
        }
        // Lower wing.
        QPainterPath lower;
        lower.moveTo(41, 40);
        lower.cubicTo(62, 36, 74, 48, 71, 61);
        lower.cubicTo(68, 75, 52, 77, 42, 58);
        lower.closeSubpath();
        QRadialGradient orange(QPointF(44, 48), 34);
        orange.setColorAt(0, QColor(255, 236, 120));
        orange.setColorAt(0.5, QColor(255, 170, 50));
        orange.setColorAt(1, QColor(240, 100, 40));
        p.setBrush(orange);
        p.drawPath(lower);
        // Upper wing.
        QPainterPath upper;
        upper.moveTo(41, 26);
        upper.cubicTo(48, 8, 70, 0, 77, 10);
        upper.cubicTo(82, 20, 72, 38, 42, 44);
        upper.closeSubpath();
        QRadialGradient violet(QPointF(44, 32), 40);
        violet.setColorAt(0, QColor(150, 200, 255));
        violet.setColorAt(0.45, QColor(80, 120, 245));
        violet.setColorAt(1, QColor(130, 50, 200));
        p.setBrush(violet);
        p.drawPath(upper);
        // Spots.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 235, 90));
        p.drawEllipse(QPointF(63, 17), 6.5, 5.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(72, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(70, 23), 2.2, 2.2);
        p.setBrush(QColor(230, 60, 120));
        p.drawEllipse(QPointF(60, 60), 5, 5);
        p.restore();
        p.restore();
    }

    // Body, head, eyes and antennae.
    p.setPen(outline(dark, 2.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath antennae;
    antennae.moveTo(38, 15);
    antennae.cubicTo(36, 9, 32, 5, 27, 4);
    antennae.moveTo(42, 15);
    antennae.cubicTo(44, 9, 48, 5, 53, 4);
    p.drawPath(antennae);
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawEllipse(QPointF(27, 4), 2.8, 2.8);
    p.drawEllipse(QPointF(53, 4), 2.8, 2.8);
    QLinearGradient brown(36, 0, 44, 0);
    brown.setColorAt(0, QColor(60, 36, 28));
    brown.setColorAt(0.5, QColor(120, 80, 60));
    brown.setColorAt(1, QColor(60, 36, 28));
    p.setBrush(brown);
    p.setPen(outline(dark, 1.6));
    p.drawEllipse(QPointF(40, 44), 4.6, 23);
    p.drawEllipse(QPointF(40, 19), 6.2, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(37.5, 17.5), 1.7, 1.7);
    p.drawEllipse(QPointF(42.5, 17.5), 1.7, 1.7);
}

// ---- the title ----

// Draws a picture as vectors, centred at centre, size pixels wide, turned by degrees.
void drawPicture(QPainter& p, void (*paint)(QPainter&), double pictureSize, const QPointF& centre, double size,
                 double degrees)
{
    p.save();
    p.translate(centre);
    p.rotate(degrees);
    p.scale(size / pictureSize, size / pictureSize);
    p.translate(-pictureSize / 2, -pictureSize / 2);
    paint(p);
    p.restore();
}

void drawZennoAt(QPainter& p, int number, const QPointF& centre, double size, double degrees)
{
    static void (*const paints[])(QPainter&) = { paintSun, paintLadybird, paintFish, paintFlower };
    drawPicture(p, paints[number - 1], 120, centre, size, degrees);
}

QFont titleFont(double pixelSize)
{
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void paintTitle(QPainter& p)
{
    // Sky, with two clouds.
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(118, 196, 246));
    sky.setColorAt(1, QColor(212, 238, 252));
    p.fillRect(QRect(0, 0, 500, 400), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    for (const QPointF& cloud : { QPointF(300, 18), QPointF(462, 132) }) {
        p.drawEllipse(cloud, 30, 13);
        p.drawEllipse(cloud + QPointF(-22, 6), 20, 11);
        p.drawEllipse(cloud + QPointF(24, 5), 22, 11);
        p.drawEllipse(cloud + QPointF(2, -9), 17, 12);
    }

    // Meadow: a far hill and a near one.
    QPainterPath far;
    far.moveTo(0, 292);
    far.cubicTo(120, 250, 260, 300, 500, 262);
    far.lineTo(500, 400);
    far.lineTo(0, 400);
    far.closeSubpath();
    p.setBrush(QColor(150, 208, 96));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 336);
    near.cubicTo(140, 312, 330, 352, 500, 320);
    near.lineTo(500, 400);
    near.lineTo(0, 400);
    near.closeSubpath();
    QLinearGradient grass(0, 320, 0, 400);
    grass.setColorAt(0, QColor(104, 186, 72));
    grass.setColorAt(1, QColor(70, 150, 50));
    p.setBrush(grass);
    p.drawPath(near);

    // The sun in the corner, the flower on the left with a ladybird, the butterfly above it, and
    // small flowers at the right edge.
    drawZennoAt(p, 1, QPointF(52, 52), 118, -8);
    drawZennoAt(p, 4, QPointF(100, 282), 200, -4);
    drawZennoAt(p, 2, QPointF(36, 370), 44, 24);
    drawZennoAt(p, 3, QPointF(186, 374), 42, -6);
    drawPicture(p, paintButterfly, 80, QPointF(176, 166), 62, 28);
    drawZennoAt(p, 4, QPointF(472, 356), 46, 8);
    drawZennoAt(p, 4, QPointF(453, 384), 34, -10);

    // The calm panel behind the six buttons (x 230..430 from y 150 down).
    p.setPen(QPen(QColor(222, 210, 160), 2));
    p.setBrush(QColor(252, 248, 228));
    p.drawRoundedRect(QRectF(219, 139, 222, 280), 14, 14); // runs off the bottom edge

    // The name, letter by letter, each in its own colour, gently tilted.
    const QString name = "Yarvel";
    const std::array<QColor, 6> colours { QColor(236, 54, 60), QColor(250, 146, 24), QColor(238, 196, 20),
                                          QColor(64, 178, 64), QColor(48, 128, 232), QColor(160, 76, 214) };
    const double left = 146, right = 486, baseline = 108, gap = 7;
    // The letters stand apart (no kerning): fit the sum of their advances between left and right.
    const auto widthAt = [&](double pixels) {
        const QFontMetricsF metrics(titleFont(pixels));
        double width = gap * double(name.size() - 1);
        for (QChar letter : name)
            width += metrics.horizontalAdvance(letter);
        return width;
    };
    double size = 100 * (right - left) / widthAt(100);
    while (widthAt(size) > right - left)
        size -= 1;
    const QFont font = titleFont(size);
    const QFontMetricsF metrics(font);
    double x = left;
    for (int i = 0; i < name.size(); ++i) {
        QPainterPath letter;
        letter.addText(0, 0, font, QString(name[i]));
        const double advance = metrics.horizontalAdvance(name[i]);
        p.save();
        p.translate(x + advance / 2, baseline - (i % 2 ? 6 : 0));
        p.rotate(i % 2 ? 5 : -5);
        p.translate(-advance / 2, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 40, 90, 70));
        p.drawPath(letter.translated(3, 4));
        p.setPen(outline(QColor(36, 36, 86), 7));
        p.setBrush(Qt::NoBrush);
        p.drawPath(letter);
        p.setPen(outline(Qt::white, 3));
        p.drawPath(letter);
        QLinearGradient shade(0, -metrics.capHeight(), 0, 0);
        shade.setColorAt(0, colours[std::size_t(i)].lighter(135));
        shade.setColorAt(1, colours[std::size_t(i)]);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawPath(letter);
        p.restore();
        x += advance + gap;
    }
}

// ---- reduction to 256 colours ----

struct Box {
    std::vector<std::pair<QRgb, int>> colours; // colour and how many pixels have it
};

int channel(QRgb colour, int c)
{
    return c == 0 ? qRed(colour) : c == 1 ? qGreen(colour) : qBlue(colour);
}

// Median cut: split the box with the widest weighted range at its weighted median until there
// are count boxes; each palette entry is the weighted mean of its box.
QList<QRgb> medianCut(const QImage& image, int count)
{
    QHash<QRgb, int> histogram;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++histogram[line[x] | 0xff000000u];
    }
    std::vector<Box> boxes(1);
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        boxes[0].colours.emplace_back(it.key(), it.value());
    // The hash's order differs from run to run; sort so that every run makes the same palette.
    std::sort(boxes[0].colours.begin(), boxes[0].colours.end());
    while (int(boxes.size()) < count) {
        double best = 0;
        std::size_t chosen = 0;
        int axis = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].colours.size() < 2)
                continue;
            long pixels = 0;
            for (const auto& entry : boxes[b].colours)
                pixels += entry.second;
            for (int c = 0; c < 3; ++c) {
                int low = 255, high = 0;
                for (const auto& entry : boxes[b].colours) {
                    low = std::min(low, channel(entry.first, c));
                    high = std::max(high, channel(entry.first, c));
                }
                const double score = double(high - low) * std::sqrt(double(pixels));
                if (score > best)
                    best = score, chosen = b, axis = c;
            }
        }
        if (best <= 0)
            break;
        auto& colours = boxes[chosen].colours;
        std::stable_sort(colours.begin(), colours.end(),
                  [axis](const auto& a, const auto& b) { return channel(a.first, axis) < channel(b.first, axis); });
        long total = 0;
        for (const auto& entry : colours)
            total += entry.second;
        long running = 0;
        std::size_t split = 1;
        for (std::size_t i = 0; i + 1 < colours.size(); ++i) {
            running += colours[i].second;
            split = i + 1;
            if (running * 2 >= total)
                break;
        }
        Box upper;
        upper.colours.assign(colours.begin() + long(split), colours.end());
        colours.resize(split);
        boxes.push_back(std::move(upper));
    }
    QList<QRgb> palette;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (const auto& entry : box.colours) {
            r += qRed(entry.first) * double(entry.second);
            g += qGreen(entry.first) * double(entry.second);
            b += qBlue(entry.first) * double(entry.second);
            n += entry.second;
        }
        palette << qRgb(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n)));
    }
    return palette;
}

QImage toPalette(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> palette = medianCut(rgb, 256);
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    QHash<QRgb, uchar> nearest;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = line[x];
            auto found = nearest.constFind(colour);
            if (found == nearest.constEnd()) {
                int best = 0;
                long bestDistance = -1;
                for (int i = 0; i < palette.size(); ++i) {
                    const long dr = qRed(colour) - qRed(palette[i]);
                    const long dg = qGreen(colour) - qGreen(palette[i]);
                    const long db = qBlue(colour) - qBlue(palette[i]);
                    const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (bestDistance < 0 || distance < bestDistance)
                        bestDistance = distance, best = i;
                }
                found = nearest.insert(colour, uchar(best));
            }
            out[x] = found.value();
        }
    }
    return indexed;
}

void save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The game's grey: the style's disabled icon pixmap, then the picture's own alpha.
QImage greyOf(const QImage& picture)
{
    QStyleOption option;
    option.palette = QApplication::palette();
    const QPixmap disabled = QApplication::style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(picture), &option);
    QImage grey = disabled.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage alpha = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        const QRgb* source = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < grey.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(source[x]));
    }
    return grey;
}

} // namespace

QImage drawZenno(int number)
{
    QImage image = transparentImage(120, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (number) {
    case 1: paintSun(p); break;
    case 2: paintLadybird(p); break;
    case 3: paintFish(p); break;
    case 4: paintFlower(p); break;
    default: throw std::invalid_argument("no such picture");
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage drawButterfly()
{
    QImage image = transparentImage(80, 80);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintButterfly(p);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage drawTitle()
{
    const QFontInfo info(titleFont(80));
    if (!info.family().contains("DejaVu"))
        throw std::runtime_error("the title needs the DejaVu Sans font (Debian's fonts-dejavu-core)");
    QImage image(500, 400, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintTitle(p);
    p.end();
    return toPalette(image);
}

void writePictures(const QString& dir)
{
    save(drawTitle(), dir + "/title.png");
    save(drawButterfly(), dir + "/butterfly.png");
    for (int number = 1; number <= 4; ++number)
        save(drawZenno(number), dir + QString("/zenno%1.png").arg(number));
}

void writeContactSheet(const QString& file)
{
    const QImage title = drawTitle();
    const QImage butterfly = drawButterfly();
    std::array<QImage, 4> zennos;
    for (int i = 0; i < 4; ++i)
        zennos[std::size_t(i)] = drawZenno(i + 1);

    // The title as the menu shows it: the picture under the six buttons.
    QWidget menu;
    menu.setFixedSize(500, 400);
    auto* face = new QLabel(&menu);
    face->setPixmap(QPixmap::fromImage(title));
    face->setGeometry(0, 0, 500, 400);
    int y = 150;
    for (const char* caption : { "Zennet field", "Zennet glade", "Zennet bed", "Instructions (read first)", "Visit site", "Exit" }) {
        auto* button = new QPushButton(caption, &menu);
        const int height = button->sizeHint().height();
        button->setGeometry(230, y, 200, height);
        y += height + 8;
    }
    const QImage menuShot = menu.grab().toImage();

    QImage sheet(1060, 1280, QImage::Format_RGB32);
    sheet.fill(QColor(96, 96, 96));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(20, 20, menuShot);
    p.drawImage(540, 20, title);

    // The butterfly on the game background, turned like the game turns it, and enlarged.
    p.fillRect(QRect(20, 440, 1020, 200), GAME_BACKGROUND);
    for (int i = 0; i < 6; ++i)
    {
        p.save();
        p.translate(80 + i * 100, 540);
        p.rotate(i * 60);
        p.drawImage(-40, -40, butterfly);
        p.restore();
    }
    p.drawImage(QRect(700, 460, 160, 160), butterfly);
    p.drawImage(QRect(870, 460, 160, 160), greyOf(butterfly));

    // The four pictures, coloured and grey, on the game background; then enlarged; then as icons.
    p.fillRect(QRect(20, 660, 1020, 600), GAME_BACKGROUND);
    for (int i = 0; i < 4; ++i) {
        const QImage& zenno = zennos[std::size_t(i)];
        p.drawImage(40 + i * 125, 680, zenno);
        p.drawImage(40 + i * 125, 810, greyOf(zenno));
        p.drawImage(QRect(560 + (i % 2) * 240, 680 + (i / 2) * 240, 230, 230), greyOf(zenno));
        p.drawImage(QRect(40 + i * 125, 950, 240 / 2, 240 / 2), zenno.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        p.drawImage(QRect(40 + i * 125, 1080, 120, 120), zenno);
    }
    p.drawImage(40, 1220, zennos[3].scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    p.drawImage(90, 1228, zennos[3].scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    p.end();
    if (!sheet.save(file))
        throw std::runtime_error("cannot write " + file.toStdString());
}

} // namespace mirvelo::tools
