#include "util/Random.h"
#include "zennets/Zennets.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using mirvelo::util::Random;
using mirvelo::zennets::Zennets;

namespace {

constexpr int Side = 120; // the game's pictures are 120 x 120

const QColor Coloured(255, 0, 0);
const QColor BoardBackground(200, 221, 117);
const QColor Untouched(0, 0, 255); // what a test canvas holds before the board paints
const QColor FrameColour(10, 137, 22);

// Every test hands the random source this many values, so that the number of draws a board
// took can be read back from what is left.
constexpr std::size_t Scripted = 256;

void scriptDraws(const std::vector<double>& first, double rest = 0.5)
{
    std::array<double, Scripted> values;
    values.fill(rest);
    std::copy(first.begin(), first.end(), values.begin());
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        Random::script({values[I]...});
    }(std::make_index_sequence<Scripted>{});
}

std::size_t drawsTaken()
{
    return Scripted - Random::scriptedLeft();
}

QImage solidPicture(int width = Side, int height = Side)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Coloured);
    return picture;
}

// Colours and transparency that differ from pixel to pixel, with fully transparent and fully
// opaque pixels among them.
QImage patternPicture(QImage::Format format)
{
    QImage picture(Side, Side, QImage::Format_ARGB32);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            picture.setPixel(x, y, qRgba(2 * x, 2 * y, 255 - x, (3 * x + 5 * y) % 256));
    return picture.convertToFormat(format);
}

// The style's disabled look of a picture, as straight ARGB.
QImage disabledLook(const QImage& picture)
{
    QStyleOption option;
    return QApplication::style()
        ->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(picture), &option)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

QImage canvas(int width = 900, int height = 700)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Untouched);
    return image;
}

// The smallest rectangle holding every pixel that is no longer Untouched.
QRect drawnBox(const QImage& image)
{
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != Untouched.rgb()) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

std::unique_ptr<Zennets> board(const QRect& bounds, bool framed, const QImage& picture = solidPicture())
{
    return std::make_unique<Zennets>(nullptr, picture, bounds, BoardBackground, framed);
}

// Boards that the painting tests share.
// "framed": 512 x 384 at (20, 30); cell [x][y] lies at (36 + 120x, 42 + 120y).
// "overlap": 288 x 288 at the origin, jittered so that its four cells overlap:
//     [0][0] at (47, 47), [1][0] at (120, 47), [0][1] at (47, 120), [1][1] at (120, 120).
// "framed+copy": "framed" with one closing copy at (216, 96).
const QRect Framed(20, 30, 512, 384);

std::unique_ptr<Zennets> fixture(const QString& name)
{
    if (name == "framed") {
        scriptDraws({});
        return board(Framed, true);
    }
    if (name == "overlap") {
        // Draws go to [1][1] x, y, [1][0] x, y, [0][1] x, y, [0][0] x, y. r = 0 pulls a cell
        // 36 pixels back, r = 0.99 pushes it 35 pixels on.
        scriptDraws({0, 0, 0, 0.99, 0.99, 0, 0.99, 0.99});
        return board(QRect(0, 0, 288, 288), false);
    }
    if (name == "framed+copy") {
        std::vector<double> draws(24, 0.5);
        draws.insert(draws.end(), {0.5, 0.25});
        scriptDraws(draws);
        auto framed = board(Framed, true);
        framed->addFinalZennet(nullptr);
        return framed;
    }
    qFatal("no fixture %s", qPrintable(name));
}

enum class Look { Untouched, Background, Frame, Grey, Coloured };

struct Probe {
    QPoint at;
    Look look;
};

} // namespace

Q_DECLARE_METATYPE(Probe)

class ZennetsTest : public QObject {
    Q_OBJECT

    QRgb grey = 0; // a closed cell of the solid picture

    QString name(QRgb pixel) const
    {
        if (pixel == Untouched.rgb())
            return "untouched";
        if (pixel == BoardBackground.rgb())
            return "background";
        if (pixel == FrameColour.rgb())
            return "frame";
        if (pixel == grey)
            return "grey";
        if (pixel == Coloured.rgb())
            return "coloured";
        return "something else";
    }

    QRgb colourOf(Look look) const
    {
        switch (look) {
        case Look::Untouched: return Untouched.rgb();
        case Look::Background: return BoardBackground.rgb();
        case Look::Frame: return FrameColour.rgb();
        case Look::Grey: return grey;
        case Look::Coloured: return Coloured.rgb();
        }
        return 0;
    }

private slots:
    void initTestCase()
    {
        grey = disabledLook(solidPicture()).pixel(0, 0);
        // The painting tests tell cells apart by colour, so the looks must differ.
        for (const QColor& other : {Coloured, BoardBackground, Untouched, FrameColour})
            QVERIFY2(grey != other.rgb(), "the disabled look must be told apart");
    }

    void cleanup() { Random::unscript(); }

    void layout_data()
    {
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("countX");
        QTest::addColumn<int>("countY");
        QTest::addColumn<QPoint>("firstCell"); // bounds origin + shift + padding / 2
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("copies");

        QTest::newRow("unframed 819x614") << QRect(0, 0, 819, 614) << false << 0.5 << 5 << 4
                                          << QPoint(49 + 12, 19 + 12) << 144 << 100;
        QTest::newRow("unframed 819x614 away from the origin")
            << QRect(100, 50, 819, 614) << false << 0.5 << 5 << 4 << QPoint(161, 81) << 144 << 100;
        QTest::newRow("unframed 740 wide") << QRect(0, 0, 740, 614) << false << 0.5 << 5 << 4
                                           << QPoint(10 + 12, 31) << 144 << 100;
        QTest::newRow("framed 512x384") << QRect(7, 9, 512, 384) << true << 0.5 << 4 << 3
                                        << QPoint(7 + 16, 9 + 12) << 120 << 60;
        QTest::newRow("framed, r = 0 moves nothing")
            << QRect(7, 9, 512, 384) << true << 0.0 << 4 << 3 << QPoint(23, 21) << 120 << 60;
        QTest::newRow("framed, r near 1 moves nothing")
            << QRect(7, 9, 512, 384) << true << 0.999 << 4 << 3 << QPoint(23, 21) << 120 << 60;
        QTest::newRow("unframed, exactly one pitch")
            << QRect(0, 0, 144, 144) << false << 0.5 << 1 << 1 << QPoint(12, 12) << 144 << 5;
        QTest::newRow("framed, exactly one picture")
            << QRect(5, 5, 120, 120) << true << 0.5 << 1 << 1 << QPoint(5, 5) << 120 << 5;
        QTest::newRow("narrower than one pitch")
            << QRect(0, 0, 143, 614) << false << 0.5 << 0 << 4 << QPoint() << 144 << 0;
        QTest::newRow("lower than one pitch")
            << QRect(0, 0, 819, 143) << false << 0.5 << 5 << 0 << QPoint() << 144 << 0;
        QTest::newRow("framed, narrower than the picture")
            << QRect(0, 0, 119, 500) << true << 0.5 << 0 << 4 << QPoint() << 120 << 0;
        QTest::newRow("no area") << QRect(0, 0, 0, 0) << false << 0.5 << 0 << 0 << QPoint() << 144 << 0;
    }

    void layout()
    {
        QFETCH(QRect, bounds);
        QFETCH(bool, framed);
        QFETCH(double, r);
        QFETCH(int, countX);
        QFETCH(int, countY);
        QFETCH(QPoint, firstCell);
        QFETCH(int, pitch);
        QFETCH(int, copies);

        scriptDraws({}, r);
        const auto zennets = board(bounds, framed);
        QCOMPARE(zennets->getCountX(), countX);
        QCOMPARE(zennets->getCountY(), countY);
        const int cells = countX * countY;
        QCOMPARE(drawsTaken(), std::size_t(2 * cells));
        for (int x = 0; x < countX; ++x)
            for (int y = 0; y < countY; ++y)
                QCOMPARE(zennets->getZennetBounds(x, y),
                         QRect(firstCell + QPoint(x, y) * pitch, QSize(Side, Side)));
        QCOMPARE(zennets->done(), cells == 0);
        QCOMPARE(zennets->finalDone(), cells == 0);

        Random::unscript();
        int placed = 0;
        while (!zennets->finalDone() && placed <= copies) {
            zennets->addFinalZennet(nullptr);
            ++placed;
        }
        QCOMPARE(placed, copies);
    }

    void jitter_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("offset"); // from the board's edge, shift of 10 included

        // A board of five 144-pixel pitches in 740 pixels: shift 10, cell i at 12 + 144i.
        for (const bool vertical : {false, true}) {
            const char* axis = vertical ? "rows: " : "columns: ";
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString(axis) + name)) << vertical;
            };
            row("r = 0.5, no jitter") << 1 << 0.5 << 10 + 156;
            row("r = 0, jitter -36") << 1 << 0.0 << 10 + 120;
            row("r = 0.25, jitter -18") << 2 << 0.25 << 10 + 300 - 18;
            row("jitter -0.72 truncates to 0") << 2 << 0.49 << 10 + 300;
            row("r near 1, jitter 35") << 2 << 0.999 << 10 + 300 + 35;
            row("first, jitter -13 clamps to the grid origin") << 0 << 0.3125 << 10;
            row("first, jitter -11 stays") << 0 << 0.34375 << 10 + 1;
            row("first, r = 0 clamps to the grid origin") << 0 << 0.0 << 10;
            row("last, jitter 31 still fits") << 4 << 0.9375 << 10 + 619;
            row("last, jitter 33 overhangs the board by 10") << 4 << 0.96875 << 10 + 620;
            row("last, jitter 35 overhangs the board by 10") << 4 << 0.999 << 10 + 620;
        }
    }

    void jitter()
    {
        QFETCH(bool, vertical);
        QFETCH(int, index);
        QFETCH(double, r);
        QFETCH(int, offset);

        // One row of five columns, or one column of five rows; the cells take their numbers
        // from the last to the first, x before y.
        std::vector<double> draws(10, 0.5);
        draws[(4 - index) * 2 + (vertical ? 1 : 0)] = r;
        scriptDraws(draws);
        const QRect bounds = vertical ? QRect(100, 200, 144, 740) : QRect(100, 200, 740, 144);
        const auto zennets = board(bounds, false);
        QCOMPARE(drawsTaken(), std::size_t(10));

        const QRect cell = vertical ? zennets->getZennetBounds(0, index)
                                    : zennets->getZennetBounds(index, 0);
        QCOMPARE(vertical ? cell.y() - bounds.y() : cell.x() - bounds.x(), offset);
        QCOMPARE(vertical ? cell.x() - bounds.x() : cell.y() - bounds.y(), 12);
    }

    void drawOrder()
    {
        // Draw k jitters by exactly k pixels, so each coordinate tells which draw it took.
        std::vector<double> draws;
        for (int k = 0; k < 8; ++k)
            draws.push_back(0.5 + (k + 0.5) / 72.0);
        scriptDraws(draws);
        const auto zennets = board(QRect(0, 0, 288, 288), false);
        QCOMPARE(drawsTaken(), std::size_t(8));

        // Last column first, within it the last row first, x before y.
        QCOMPARE(zennets->getZennetBounds(1, 1).topLeft(), QPoint(156 + 0, 156 + 1));
        QCOMPARE(zennets->getZennetBounds(1, 0).topLeft(), QPoint(156 + 2, 12 + 3));
        QCOMPARE(zennets->getZennetBounds(0, 1).topLeft(), QPoint(12 + 4, 156 + 5));
        QCOMPARE(zennets->getZennetBounds(0, 0).topLeft(), QPoint(12 + 6, 12 + 7));
    }

    void oddPicture_data()
    {
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QRect>("lastCell");
        QTest::addColumn<QPoint>("centre");

        // A 121 x 119 picture: the padding is a fifth of the height (23) in both directions.
        QTest::newRow("unframed") << false << QRect(0, 0, 288, 284) << QRect(11 + 144, 11 + 142, 121, 119)
                                  << QPoint(155 + 60, 153 + 59);
        QTest::newRow("framed") << true << QRect(0, 0, 363, 238) << QRect(242, 119, 121, 119)
                                << QPoint(242 + 60, 119 + 59);
    }

    void oddPicture()
    {
        QFETCH(bool, framed);
        QFETCH(QRect, bounds);
        QFETCH(QRect, lastCell);
        QFETCH(QPoint, centre);

        scriptDraws({});
        const auto zennets = board(bounds, framed, solidPicture(121, 119));
        const int x = zennets->getCountX() - 1;
        const int y = zennets->getCountY() - 1;
        QCOMPARE(QPoint(x, y), framed ? QPoint(2, 1) : QPoint(1, 1));
        QCOMPARE(zennets->getZennetBounds(x, y), lastCell);
        QCOMPARE(zennets->getZennetCenterX(x, y), centre.x());
        QCOMPARE(zennets->getZennetCenterY(x, y), centre.y());
    }

    void getIndices_data()
    {
        QTest::addColumn<bool>("overlapping");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("cell"); // (-1, -1): no cell

        const QPoint none(-1, -1);
        // Grid: 288 x 288 at (100, 50) without jitter, cells 120 wide at 112 and 256 across,
        // 62 and 206 down.
        QTest::newRow("top-left pixel of a cell") << false << QPoint(112, 62) << QPoint(0, 0);
        QTest::newRow("bottom-right pixel of a cell") << false << QPoint(231, 181) << QPoint(0, 0);
        QTest::newRow("just right of a cell") << false << QPoint(232, 62) << none;
        QTest::newRow("just below a cell") << false << QPoint(112, 182) << none;
        QTest::newRow("just left of a cell") << false << QPoint(111, 62) << none;
        QTest::newRow("just above a cell") << false << QPoint(112, 61) << none;
        QTest::newRow("gap between cells") << false << QPoint(244, 194) << none;
        QTest::newRow("column first") << false << QPoint(300, 100) << QPoint(1, 0);
        QTest::newRow("row second") << false << QPoint(150, 250) << QPoint(0, 1);
        QTest::newRow("far away") << false << QPoint(-5000, 5000) << none;
        QTest::newRow("four cells: highest column and row") << true << QPoint(130, 130) << QPoint(1, 1);
        QTest::newRow("two columns: the higher") << true << QPoint(130, 60) << QPoint(1, 0);
        QTest::newRow("two rows: the lower down") << true << QPoint(60, 130) << QPoint(0, 1);
        QTest::newRow("one cell") << true << QPoint(60, 60) << QPoint(0, 0);
        QTest::newRow("two rows of the higher column") << true << QPoint(200, 130) << QPoint(1, 1);
    }

    void getIndices()
    {
        QFETCH(bool, overlapping);
        QFETCH(QPoint, point);
        QFETCH(QPoint, cell);

        std::unique_ptr<Zennets> zennets;
        if (overlapping) {
            zennets = fixture("overlap");
        } else {
            scriptDraws({});
            zennets = board(QRect(100, 50, 288, 288), false);
        }
        const std::optional<QPoint> found = zennets->getIndices(point.x(), point.y());
        QCOMPARE(found.value_or(QPoint(-1, -1)), cell);
    }

    void needMusic_data()
    {
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("music");

        // Bounds (20, 30, 512, 384).
        QTest::newRow("framed, top-left corner") << true << QPoint(20, 30) << true;
        QTest::newRow("framed, bottom-right pixel") << true << QPoint(531, 413) << true;
        QTest::newRow("framed, just right") << true << QPoint(532, 100) << false;
        QTest::newRow("framed, just below") << true << QPoint(100, 414) << false;
        QTest::newRow("framed, just left") << true << QPoint(19, 100) << false;
        QTest::newRow("framed, just above") << true << QPoint(100, 29) << false;
        QTest::newRow("unframed, inside") << false << QPoint(100, 100) << true;
        QTest::newRow("unframed, far outside") << false << QPoint(-1000, 5000) << true;
    }

    void needMusic()
    {
        QFETCH(bool, framed);
        QFETCH(QPoint, point);
        QFETCH(bool, music);

        const auto zennets = board(Framed, framed);
        QCOMPARE(zennets->needMusic(point.x(), point.y()), music);
    }

    void openingCountsEveryCall()
    {
        const auto zennets = board(QRect(0, 0, 240, 120), true); // 2 x 1
        QVERIFY(!zennets->done());
        zennets->setStateTrue(1, 0);
        QVERIFY(zennets->getState(1, 0));
        QVERIFY(!zennets->getState(0, 0));
        QVERIFY(!zennets->done());
        // Opening an open cell counts again: the count reaches the number of cells.
        zennets->setStateTrue(1, 0);
        QVERIFY(zennets->done());
        // Done means equal, not at least.
        zennets->setStateTrue(0, 0);
        QVERIFY(!zennets->done());
    }

    void indexOutOfRange_data()
    {
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");

        const QRect twoByOne(0, 0, 240, 120);
        QTest::newRow("column -1") << twoByOne << -1 << 0;
        QTest::newRow("row -1") << twoByOne << 0 << -1;
        QTest::newRow("column past the last") << twoByOne << 2 << 0;
        QTest::newRow("row past the last") << twoByOne << 0 << 1;
        QTest::newRow("column INT_MIN") << twoByOne << INT_MIN << 0;
        QTest::newRow("row INT_MAX") << twoByOne << 0 << INT_MAX;
        QTest::newRow("board without rows") << QRect(0, 0, 240, 119) << 0 << 0;
    }

    void indexOutOfRange()
    {
        QFETCH(QRect, bounds);
        QFETCH(int, x);
        QFETCH(int, y);

        const auto zennets = board(bounds, true);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, zennets->setStateTrue(x, y));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, zennets->getState(x, y));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, zennets->getZennetBounds(x, y));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, zennets->getZennetCenterX(x, y));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, zennets->getZennetCenterY(x, y));

        // Nothing was opened or counted: opening every cell once makes the board done.
        for (int cx = 0; cx < zennets->getCountX(); ++cx) {
            for (int cy = 0; cy < zennets->getCountY(); ++cy) {
                QVERIFY(!zennets->getState(cx, cy));
                QVERIFY(!zennets->done());
                zennets->setStateTrue(cx, cy);
            }
        }
        QVERIFY(zennets->done());
    }

    void pictureRequired()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, board(Framed, true, QImage()));
    }

    void grayPicture_data()
    {
        QTest::addColumn<QImage>("picture");

        QTest::newRow("straight alpha") << patternPicture(QImage::Format_ARGB32);
        QTest::newRow("premultiplied alpha") << patternPicture(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("no alpha") << patternPicture(QImage::Format_RGB32);
    }

    void grayPicture()
    {
        QFETCH(QImage, picture);

        // One closed cell at (12, 12), painted over a transparent canvas with a transparent
        // background: what lands there is the grey picture itself.
        scriptDraws({});
        Zennets zennets(nullptr, picture, QRect(0, 0, 144, 144), Qt::transparent);
        QImage image(144, 144, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter gc(&image);
            zennets.paintFragment(gc, QRect(0, 0, 144, 144), 0, 0);
        }
        image = image.convertToFormat(QImage::Format_ARGB32);

        const QImage straight = picture.convertToFormat(QImage::Format_ARGB32);
        const QImage look = disabledLook(picture);
        const QRect cell(12, 12, Side, Side);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (!cell.contains(x, y)) {
                    QCOMPARE(qAlpha(pixel), 0);
                    continue;
                }
                const QRgb source = straight.pixel(x - 12, y - 12);
                QCOMPARE(qAlpha(pixel), picture.hasAlphaChannel() ? qAlpha(source) : 255);
                if (qAlpha(pixel) == 255) {
                    ++opaque;
                    QCOMPARE(pixel, look.pixel(x - 12, y - 12) | 0xff000000);
                }
            }
        }
        QVERIFY(opaque > 0);
    }

    void paint_data()
    {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QList<QPoint>>("opened");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<QList<Probe>>("probes");

        using enum Look;
        const QList<Probe> frameEdges{{{276, 30}, Frame},  {{276, 31}, Frame},  {{20, 222}, Frame},
                                      {{21, 222}, Frame},  {{532, 222}, Frame}, {{531, 222}, Frame},
                                      {{276, 414}, Frame}, {{276, 413}, Frame}};

        QTest::newRow("area off a framed board: the frame only")
            << "framed" << QList<QPoint>() << QRect(600, 450, 40, 40) << QPoint()
            << frameEdges + QList<Probe>{{{610, 460}, Untouched}, {{276, 32}, Untouched},
                                         {{22, 222}, Untouched}, {{530, 222}, Untouched},
                                         {{276, 412}, Untouched}, {{20, 30}, Untouched},
                                         {{96, 102}, Untouched}};
        QTest::newRow("whole framed board")
            << "framed" << QList<QPoint>() << Framed << QPoint()
            << frameEdges + QList<Probe>{{{276, 32}, Background}, {{25, 222}, Background},
                                         {{20, 30}, Background}, {{19, 222}, Untouched},
                                         {{533, 222}, Untouched}, {{36, 42}, Grey},
                                         {{515, 401}, Grey}, {{516, 402}, Background}};
        QTest::newRow("area over a corner of the board")
            << "framed" << QList<QPoint>() << QRect(0, 0, 100, 100) << QPoint()
            << QList<Probe>{{{10, 10}, Untouched},   {{25, 36}, Background}, {{99, 36}, Background},
                            {{100, 36}, Untouched},  {{155, 161}, Grey},     {{200, 100}, Untouched},
                            {{96, 162}, Untouched}};
        QTest::newRow("one-pixel overlap draws the cell whole")
            << "framed" << QList<QPoint>() << QRect(155, 161, 1, 1) << QPoint()
            << QList<Probe>{{{36, 42}, Grey},        {{155, 161}, Grey},     {{156, 100}, Untouched},
                            {{96, 162}, Untouched},  {{156, 162}, Untouched}, {{25, 36}, Untouched}};
        QTest::newRow("area touching a cell's left edge")
            << "framed" << QList<QPoint>() << QRect(20, 30, 16, 100) << QPoint()
            << QList<Probe>{{{35, 50}, Background}, {{36, 50}, Untouched}, {{100, 100}, Untouched}};
        QTest::newRow("area starting at a cell's right edge")
            << "framed" << QList<QPoint>() << QRect(156, 42, 10, 10) << QPoint()
            << QList<Probe>{{{155, 50}, Untouched}, {{156, 50}, Grey}, {{275, 161}, Grey},
                            {{276, 50}, Untouched}};
        QTest::newRow("origin subtracted")
            << "framed" << QList<QPoint>{{0, 0}} << Framed << QPoint(20, 30)
            << QList<Probe>{{{256, 0}, Frame},     {{0, 192}, Frame},    {{512, 192}, Frame},
                            {{256, 384}, Frame},   {{5, 5}, Background}, {{16, 12}, Coloured},
                            {{76, 72}, Coloured},  {{196, 72}, Grey},    {{513, 192}, Untouched}};
        QTest::newRow("overlap, [0][0] open lies on top")
            << "overlap" << QList<QPoint>{{0, 0}} << QRect(0, 0, 288, 288) << QPoint()
            << QList<Probe>{{{130, 130}, Coloured}, {{130, 60}, Coloured}, {{60, 130}, Coloured},
                            {{200, 130}, Grey},     {{200, 200}, Grey},    {{20, 20}, Background}};
        QTest::newRow("overlap, [1][1] open lies beneath")
            << "overlap" << QList<QPoint>{{1, 1}} << QRect(0, 0, 288, 288) << QPoint()
            << QList<Probe>{{{130, 130}, Grey}, {{200, 130}, Grey}, {{130, 200}, Grey},
                            {{200, 200}, Coloured}};
        QTest::newRow("overlap, lower column over higher")
            << "overlap" << QList<QPoint>{{1, 0}} << QRect(0, 0, 288, 288) << QPoint()
            << QList<Probe>{{{130, 60}, Grey}, {{200, 60}, Coloured}, {{200, 130}, Coloured}};
        QTest::newRow("overlap, lower row over higher")
            << "overlap" << QList<QPoint>{{0, 1}} << QRect(0, 0, 288, 288) << QPoint()
            << QList<Probe>{{{60, 130}, Grey}, {{60, 200}, Coloured}, {{130, 200}, Coloured}};
        // The copy covers (216, 96) to (335, 215) over four grey cells.
        QTest::newRow("closing copy above the cells")
            << "framed+copy" << QList<QPoint>() << Framed << QPoint()
            << QList<Probe>{{{216, 96}, Coloured}, {{335, 215}, Coloured}, {{215, 96}, Grey},
                            {{336, 96}, Grey},     {{216, 95}, Grey},      {{216, 216}, Grey}};
        QTest::newRow("closing copy overlapping by one pixel drawn whole")
            << "framed+copy" << QList<QPoint>() << QRect(335, 215, 1, 1) << QPoint()
            << QList<Probe>{{{216, 96}, Coloured}, {{340, 215}, Grey}, {{200, 100}, Untouched}};
        QTest::newRow("closing copy touching the area not drawn")
            << "framed+copy" << QList<QPoint>() << QRect(336, 96, 10, 10) << QPoint()
            << QList<Probe>{{{335, 96}, Grey}, {{300, 100}, Grey}, {{216, 96}, Untouched}};
    }

    void paint()
    {
        QFETCH(QString, board);
        QFETCH(QList<QPoint>, opened);
        QFETCH(QRect, area);
        QFETCH(QPoint, origin);
        QFETCH(QList<Probe>, probes);

        const auto zennets = fixture(board);
        for (const QPoint& cell : opened)
            zennets->setStateTrue(cell.x(), cell.y());
        QImage image = canvas();
        {
            QPainter gc(&image);
            zennets->paintFragment(gc, area, origin.x(), origin.y());
        }
        for (const Probe& probe : probes) {
            const QRgb pixel = image.pixel(probe.at);
            const QByteArray message = QStringLiteral("(%1, %2) is %3, expected %4")
                                           .arg(probe.at.x())
                                           .arg(probe.at.y())
                                           .arg(name(pixel), name(colourOf(probe.look)))
                                           .toUtf8();
            QVERIFY2(pixel == colourOf(probe.look), message.constData());
        }
    }

    void frameCornersAreRound()
    {
        const auto zennets = fixture("framed");
        QImage image = canvas();
        {
            QPainter gc(&image);
            zennets->paintFragment(gc, QRect(600, 450, 40, 40), 0, 0);
        }
        // The frame is the same at all four corners: mirror each one onto the top-left.
        const QRect outline(20, 30, 512, 384);
        for (int dy = 0; dy <= 8; ++dy) {
            for (int dx = 0; dx <= 8; ++dx) {
                const QRgb topLeft = image.pixel(outline.x() + dx, outline.y() + dy);
                const int right = outline.x() + outline.width() - dx;
                const int bottom = outline.y() + outline.height() - dy;
                QCOMPARE(image.pixel(right, outline.y() + dy), topLeft);
                QCOMPARE(image.pixel(outline.x() + dx, bottom), topLeft);
                QCOMPARE(image.pixel(right, bottom), topLeft);
            }
        }
        // Rounded: the corner pixel is left out, the edges join through the arc.
        QCOMPARE(image.pixel(20, 30), Untouched.rgb());
        QCOMPARE(image.pixel(21, 31), Untouched.rgb());
        for (int d = 5; d <= 8; ++d) {
            QCOMPARE(image.pixel(20 + d, 30), FrameColour.rgb());
            QCOMPARE(image.pixel(20, 30 + d), FrameColour.rgb());
        }
    }

    void openCellsColoured()
    {
        const auto zennets = fixture("framed");
        const QList<QPoint> opened{{0, 0}, {2, 1}, {3, 2}};
        for (const QPoint& cell : opened)
            zennets->setStateTrue(cell.x(), cell.y());
        QImage image = canvas();
        {
            QPainter gc(&image);
            zennets->paintFragment(gc, Framed, 0, 0);
        }
        for (int x = 0; x < 4; ++x) {
            for (int y = 0; y < 3; ++y) {
                const QRect cell = zennets->getZennetBounds(x, y);
                const QRgb expected = opened.contains(QPoint(x, y)) ? Coloured.rgb() : grey;
                for (const QPoint& at : {cell.topLeft(), cell.topRight(), cell.bottomLeft(),
                                         cell.bottomRight(), cell.center()})
                    QCOMPARE(image.pixel(at), expected);
            }
        }
        // Whole pictures and no more: 9 grey and 3 coloured.
        const auto pixelsOf = [&](QRgb value) {
            qsizetype count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) == value ? 1 : 0;
            return count;
        };
        QCOMPARE(pixelsOf(grey), qsizetype(9) * Side * Side);
        QCOMPARE(pixelsOf(Coloured.rgb()), qsizetype(3) * Side * Side);
    }

    void closingCopyPlacement_data()
    {
        QTest::addColumn<double>("r1");
        QTest::addColumn<double>("r2");
        QTest::addColumn<bool>("withPainter");
        QTest::addColumn<QPoint>("at");

        // Framed board (20, 30, 512, 384): room for 392 x 264 pixels of placement.
        QTest::newRow("r = 0: the board's corner") << 0.0 << 0.0 << true << QPoint(20, 30);
        QTest::newRow("x takes the first number") << 0.25 << 0.75 << true << QPoint(118, 228);
        QTest::newRow("truncated toward zero") << 0.999 << 0.999 << true << QPoint(411, 293);
        QTest::newRow("recorded without a painter") << 0.5 << 0.25 << false << QPoint(216, 96);
    }

    void closingCopyPlacement()
    {
        QFETCH(double, r1);
        QFETCH(double, r2);
        QFETCH(bool, withPainter);
        QFETCH(QPoint, at);

        std::vector<double> draws(24, 0.5);
        draws.insert(draws.end(), {r1, r2});
        scriptDraws(draws);
        const auto zennets = board(Framed, true);

        QImage image = canvas();
        {
            QPainter gc(&image);
            zennets->addFinalZennet(withPainter ? &gc : nullptr);
        }
        QCOMPARE(drawsTaken(), std::size_t(26));
        QCOMPARE(drawnBox(image), withPainter ? QRect(at, QSize(Side, Side)) : QRect());
        QVERIFY(!zennets->finalDone());

        // The board keeps the copy and paints it over its cells from now on.
        image = canvas();
        {
            QPainter gc(&image);
            zennets->paintFragment(gc, Framed, 0, 0);
        }
        QCOMPARE(image.pixel(at), Coloured.rgb());
        QCOMPARE(image.pixel(at + QPoint(Side - 1, Side - 1)), Coloured.rgb());
    }

    void closingCopiesStayInside_data()
    {
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<int>("copies");

        QTest::newRow("20 cells") << QRect(10, 20, 819, 614) << false << 100;
        QTest::newRow("as wide as the picture") << QRect(30, 40, 120, 384) << true << 15;
        QTest::newRow("as high as the picture") << QRect(30, 40, 480, 120) << true << 20;
    }

    void closingCopiesStayInside()
    {
        QFETCH(QRect, bounds);
        QFETCH(bool, framed);
        QFETCH(int, copies);

        const auto zennets = board(bounds, framed);
        const int width = bounds.x() + bounds.width() + Side;
        const int height = bounds.y() + bounds.height() + Side;
        QImage image;
        for (int i = 0; i < copies; ++i) {
            QVERIFY(!zennets->finalDone());
            image = canvas(width, height);
            {
                QPainter gc(&image);
                zennets->addFinalZennet(&gc);
            }
            const QRect box = drawnBox(image);
            QCOMPARE(box.size(), QSize(Side, Side));
            QVERIFY2(bounds.contains(box), qPrintable(QStringLiteral("copy %1 leaves the board").arg(i)));
            if (bounds.width() == Side)
                QCOMPARE(box.x(), bounds.x());
            if (bounds.height() == Side)
                QCOMPARE(box.y(), bounds.y());
        }
        QVERIFY(zennets->finalDone());

        // With every copy placed there is no slot left: nothing is drawn or drawn for.
        scriptDraws({});
        image = canvas(width, height);
        {
            QPainter gc(&image);
            zennets->addFinalZennet(&gc);
        }
        QCOMPARE(drawsTaken(), std::size_t(0));
        QCOMPARE(drawnBox(image), QRect());
        QVERIFY(zennets->finalDone());
    }
};

QTEST_MAIN(ZennetsTest)
#include "tst_zennets.moc"
