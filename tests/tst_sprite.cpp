#include "util/Sprite.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <mutex>

using mirvelo::util::Sprite;
using mirvelo::util::Trajectory;

namespace {

const QSize display(1280, 1024);

// A picture drawn as letters, one opaque colour a letter; '.' is fully transparent.
const QStringList letters{"ABCDEF", "GHIJKL", "MNOPQR", "STUVWX"};

QRgb colourOf(QChar letter)
{
    const int k = letter.unicode() - 'A' + 1;
    return qRgb(k * 10, 255 - k * 9, (k * 37) % 256);
}

QImage pictureOf(const QStringList& rows)
{
    QImage picture(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, rows[y][x] == u'.' ? 0 : colourOf(rows[y][x]));
    return picture;
}

QStringList lettersOf(const QImage& square)
{
    QStringList rows;
    for (int y = 0; y < square.height(); ++y) {
        QString row;
        for (int x = 0; x < square.width(); ++x) {
            const QRgb pixel = square.pixel(x, y);
            QChar letter = u'?';
            if (qAlpha(pixel) == 0)
                letter = u'.';
            for (char c = 'A'; c <= 'X'; ++c)
                if (pixel == colourOf(QChar(c)))
                    letter = QChar(c);
            row += letter;
        }
        rows << row;
    }
    return rows;
}

QImage blankCanvas()
{
    QImage canvas(display, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

// One draw onto the canvas; returns the square the sprite covers afterwards, unpremultiplied.
QImage drawOnto(Sprite& sprite, QImage& canvas)
{
    {
        QPainter painter(&canvas);
        sprite.draw(painter);
    }
    return canvas.copy(sprite.getClipRectangle()).convertToFormat(QImage::Format_ARGB32);
}

QImage drawOnce(Sprite& sprite)
{
    QImage canvas = blankCanvas();
    return drawOnto(sprite, canvas);
}

bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// The centre of the pixels of one colour, or of every opaque pixel but that colour.
QPointF centreOf(const QImage& image, QRgb colour, bool other = false)
{
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) != 0 && (pixel == colour) != other) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    return count ? QPointF(sumX / count, sumY / count) : QPointF();
}

QPointF unit(QPointF v)
{
    return v / std::hypot(v.x(), v.y());
}

class FixedTrajectory : public Trajectory {
public:
    explicit FixedTrajectory(QPoint target) : target(target) {}
    void getNextPoint(QPoint& p) override { p = target; }
private:
    QPoint target;
};

} // namespace

class SpriteTest : public QObject {
    Q_OBJECT

    static qint64 pictureKey(Sprite& sprite)
    {
        std::lock_guard lock(sprite.pictureLock);
        return sprite.sprite.cacheKey();
    }

private slots:
    void construction_data();
    void construction();
    void turnsTopTowardMotion_data();
    void turnsTopTowardMotion();
    void reflection_data();
    void reflection();
    void step_data();
    void step();
    void pictureBeforeFirstMotion_data();
    void pictureBeforeFirstMotion();
    void hiddenSpriteStillMoves();
    void alpha_data();
    void alpha();
    void turnedPictureRewrittenInPlace();
    void otherTrajectories();
    void disposeDropsPicture();
};

void SpriteTest::construction_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QSize>("displaySize");
    QTest::addColumn<int>("side");
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<QPoint>("firstTarget");

    QTest::newRow("80 x 80 butterfly") << QSize(80, 80) << display << 113
                                      << QRect(-53, -53, 113, 113) << QPoint(640, 512);
    QTest::newRow("120 x 120") << QSize(120, 120) << display << 169
                               << QRect(-80, -80, 169, 169) << QPoint(640, 512);
    QTest::newRow("90 x 30 on an odd display") << QSize(90, 30) << QSize(1023, 767) << 94
                                               << QRect(-60, -20, 94, 94) << QPoint(511, 383);
}

void SpriteTest::construction()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QSize, displaySize);
    QFETCH(int, side);
    QFETCH(QRect, clip);
    QFETCH(QPoint, firstTarget);

    QImage picture(pictureSize, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    Sprite sprite(displaySize, picture);

    QCOMPARE(sprite.getPosition(), QPoint(0, 0));
    QCOMPARE(sprite.getClipRectangle(), clip);
    QCOMPARE(sprite.getDistance(1.5, -2.0), 2.5);

    QImage canvas(displaySize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage square = drawOnto(sprite, canvas);
    QCOMPARE(sprite.getPosition(), firstTarget);
    QCOMPARE(sprite.getClipRectangle(), clip.translated(firstTarget));
    QCOMPARE(square.size(), QSize(side, side));
    // The whole picture lies inside the square, and nothing is painted outside it.
    int painted = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) != 0) {
                QVERIFY(sprite.getClipRectangle().contains(x, y));
                ++painted;
            }
    QVERIFY(std::abs(painted - pictureSize.width() * pictureSize.height())
            < pictureSize.width() * pictureSize.height() / 20);
}

void SpriteTest::turnsTopTowardMotion_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QPointF>("direction");

    // A new sprite stands at (0, 0) and heads for the display centre.
    QTest::newRow("first draw onto the centre") << QPoint(0, 0) << QPoint(640, 512)
                                                << QPointF(0.781, 0.625);
    QTest::newRow("up and left") << QPoint(600, 500) << QPoint(300, 100) << QPointF(-0.6, -0.8);
    QTest::newRow("down and left") << QPoint(600, 300) << QPoint(200, 600) << QPointF(-0.8, 0.6);
}

void SpriteTest::turnsTopTowardMotion()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, target);
    QFETCH(QPointF, direction);

    // Red top, blue lower left, green lower right.
    QImage picture(80, 80, QImage::Format_ARGB32);
    {
        QPainter painter(&picture);
        painter.fillRect(0, 0, 80, 20, Qt::red);
        painter.fillRect(0, 20, 40, 60, Qt::blue);
        painter.fillRect(40, 20, 40, 60, Qt::green);
    }
    Sprite sprite(display, picture);
    if (start != QPoint(0, 0)) {
        sprite.setPosition(start.x(), start.y());
        sprite.moveTo(target.x(), target.y());
    }
    const QImage square = drawOnce(sprite);
    QCOMPARE(sprite.getPosition(), target);

    const QPointF top = unit(centreOf(square, qRgb(255, 0, 0))
                             - centreOf(square, qRgb(255, 0, 0), true));
    QVERIFY2(std::hypot(top.x() - direction.x(), top.y() - direction.y()) < 0.02,
             qPrintable(QString("top faces (%1, %2)").arg(top.x()).arg(top.y())));
    // Mirrored, not rotated: the picture's right-hand side lies on the left of the motion.
    const QPointF leftOfMotion(direction.y(), -direction.x());
    const QPointF rightSide = unit(centreOf(square, qRgb(0, 255, 0))
                                   - centreOf(square, qRgb(0, 0, 255)));
    QVERIFY2(std::hypot(rightSide.x() - leftOfMotion.x(), rightSide.y() - leftOfMotion.y()) < 0.02,
             qPrintable(QString("right side at (%1, %2)").arg(rightSide.x()).arg(rightSide.y())));
}

void SpriteTest::reflection_data()
{
    QTest::addColumn<QStringList>("picture");
    QTest::addColumn<QPoint>("heading");
    QTest::addColumn<QStringList>("square");

    // The 6 x 4 picture in its 7 x 7 square. Offsets between -1 and 0 truncate onto the first
    // row or column, which therefore shows twice.
    QTest::newRow("up: mirrored left to right") << letters << QPoint(0, -1) << QStringList{
        ".......",
        ".FEDCBA",
        ".FEDCBA",
        ".LKJIHG",
        ".RQPONM",
        ".XWVUTS",
        "......."};
    QTest::newRow("down: upside down, sides in place") << letters << QPoint(0, 1) << QStringList{
        ".......",
        ".......",
        "SSTUVWX",
        "MMNOPQR",
        "GGHIJKL",
        "AABCDEF",
        "AABCDEF"};
    QTest::newRow("right: top to the right, right side up") << letters << QPoint(1, 0) << QStringList{
        ".......",
        "..XRLFF",
        "..WQKEE",
        "..VPJDD",
        "..UOICC",
        "..TNHBB",
        "..SMGAA"};
    QTest::newRow("left: top to the left, right side down") << letters << QPoint(-1, 0) << QStringList{
        ".AAGMS.",
        ".AAGMS.",
        ".BBHNT.",
        ".CCIOU.",
        ".DDJPV.",
        ".EEKQW.",
        ".FFLRX."};
    // Odd sizes put the picture's centre between pixels; the square of 5 is no wider than the
    // picture, so its left column falls outside.
    QTest::newRow("up, odd sizes") << QStringList{"ABCDE", "FGHIJ", "KLMNO"} << QPoint(0, -1)
                                   << QStringList{".....", ".EDCB", ".JIHG", ".ONML", "....."};
}

void SpriteTest::reflection()
{
    QFETCH(QStringList, picture);
    QFETCH(QPoint, heading);
    QFETCH(QStringList, square);

    Sprite sprite(display, pictureOf(picture));
    sprite.setPosition(300, 300);
    sprite.moveTo(300 + heading.x() * 100, 300 + heading.y() * 100);
    QCOMPARE(lettersOf(drawOnce(sprite)), square);
}

void SpriteTest::step_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<double>("range");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<bool>("rebuilt");

    const QPoint p(100, 100);
    QTest::newRow("target on the position") << p << p << 0.0 << p << false;
    QTest::newRow("dead zone, 4.47 away") << p << QPoint(104, 102) << 0.0 << p << true;
    QTest::newRow("dead zone, 4 away") << p << QPoint(100, 96) << 0.0 << p << true;
    QTest::newRow("exactly 5.0 away jumps") << p << QPoint(103, 104) << 0.0 << QPoint(103, 104) << true;
    QTest::newRow("exactly 5.0 to the left jumps") << p << QPoint(95, 100) << 0.0 << QPoint(95, 100) << true;
    QTest::newRow("range 2.0 toward (x + 3, y + 4)") << p << QPoint(103, 104) << 2.0 << QPoint(101, 101) << true;
    QTest::newRow("range 2.0 toward (x + 3, y + 4) from below zero")
        << QPoint(-10, -10) << QPoint(-7, -6) << 2.0 << QPoint(-8, -8) << true;
    QTest::newRow("range 2.0 right") << p << QPoint(150, 100) << 2.0 << QPoint(102, 100) << true;
    QTest::newRow("range 2.0 left") << p << QPoint(50, 100) << 2.0 << QPoint(98, 100) << true;
    QTest::newRow("range 10.0, 7 away jumps") << p << QPoint(107, 100) << 10.0 << QPoint(107, 100) << true;
    // Stepping by the full distance would land on (1, 5): 2 / sqrt(29) * sqrt(29) < 2.
    QTest::newRow("range equal to the distance jumps")
        << QPoint(0, 0) << QPoint(2, 5) << std::sqrt(29.0) << QPoint(2, 5) << true;
    QTest::newRow("+1.5 from 100") << p << QPoint(150, 100) << 1.5 << QPoint(101, 100) << true;
    QTest::newRow("-1.5 from 100") << p << QPoint(50, 100) << 1.5 << QPoint(98, 100) << true;
    QTest::newRow("+1.5 from -10") << QPoint(-10, 100) << QPoint(40, 100) << 1.5 << QPoint(-8, 100) << true;
    QTest::newRow("-1.5 from -10") << QPoint(-10, 100) << QPoint(-60, 100) << 1.5 << QPoint(-11, 100) << true;
}

void SpriteTest::step()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, target);
    QFETCH(double, range);
    QFETCH(QPoint, expected);
    QFETCH(bool, rebuilt);

    Sprite sprite(display, pictureOf(letters));
    // A first motion upward onto the start gives the sprite a turned picture.
    sprite.setPosition(start.x(), start.y() + 20);
    sprite.moveTo(start.x(), start.y());
    const QImage before = drawOnce(sprite);
    QCOMPARE(sprite.getPosition(), start);
    const qint64 key = pictureKey(sprite);

    sprite.setRange(range);
    sprite.moveTo(target.x(), target.y());
    const QImage after = drawOnce(sprite);
    QCOMPARE(sprite.getPosition(), expected);
    QCOMPARE(pictureKey(sprite) != key, rebuilt);
    if (expected == start)
        QCOMPARE(after, before);
}

void SpriteTest::pictureBeforeFirstMotion_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QStringList>("square");

    // The sprite picture starts blank; the turned picture starts black and opaque, and a first
    // target in the dead zone shows it unturned.
    QTest::newRow("target on the position") << QPoint(640, 512)
                                            << QStringList(7, ".......");
    QTest::newRow("target in the dead zone") << QPoint(638, 510)
                                             << QStringList(7, "@@@@@@@");
}

void SpriteTest::pictureBeforeFirstMotion()
{
    QFETCH(QPoint, start);
    QFETCH(QStringList, square);

    Sprite sprite(display, pictureOf(letters));
    sprite.setPosition(start.x(), start.y());
    const QImage drawn = drawOnce(sprite);
    QCOMPARE(sprite.getPosition(), start);
    QStringList seen = lettersOf(drawn);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) == qRgb(0, 0, 0))
                seen[y][x] = u'@';
    QCOMPARE(seen, square);
}

void SpriteTest::hiddenSpriteStillMoves()
{
    const QImage picture = pictureOf(letters);
    Sprite hidden(display, picture);
    Sprite shown(display, picture);
    const qint64 key = pictureKey(hidden);

    hidden.setVisible(false);
    QImage canvas = blankCanvas();
    drawOnto(hidden, canvas);
    QVERIFY(isBlank(canvas));
    QCOMPARE(hidden.getPosition(), QPoint(640, 512));
    QVERIFY(pictureKey(hidden) != key);

    // Shown again, it paints the picture it turned while hidden, without turning it again.
    const qint64 turnedKey = pictureKey(hidden);
    hidden.setVisible(true);
    const QImage square = drawOnce(hidden);
    QCOMPARE(pictureKey(hidden), turnedKey);
    QVERIFY(!isBlank(square));
    QCOMPARE(square, drawOnce(shown));
}

void SpriteTest::alpha_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("alpha");

    QTest::newRow("picture without alpha") << int(QImage::Format_RGB32) << 255;
    QTest::newRow("half transparent picture") << int(QImage::Format_ARGB32) << 77;
    QTest::newRow("premultiplied picture") << int(QImage::Format_ARGB32_Premultiplied) << 200;
}

void SpriteTest::alpha()
{
    QFETCH(int, format);
    QFETCH(int, alpha);

    QImage picture(80, 60, QImage::Format(format));
    picture.fill(QColor(200, 100, 50, alpha));
    Sprite sprite(display, picture);
    sprite.setPosition(400, 400);
    sprite.moveTo(430, 440);
    const QImage square = drawOnce(sprite);

    int inside = 0;
    for (int y = 0; y < square.height(); ++y)
        for (int x = 0; x < square.width(); ++x) {
            const int a = qAlpha(square.pixel(x, y));
            QVERIFY2(a == 0 || a == alpha, qPrintable(QString("alpha %1 at (%2, %3)").arg(a).arg(x).arg(y)));
            inside += a != 0;
        }
    const int last = square.width() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
        QCOMPARE(qAlpha(square.pixel(corner)), 0);
    QCOMPARE(qAlpha(square.pixel(last / 2, last / 2)), alpha);
    QVERIFY(std::abs(inside - 80 * 60) < 80 * 60 / 20);
}

void SpriteTest::turnedPictureRewrittenInPlace()
{
    Sprite sprite(display, pictureOf(letters));
    const uchar* buffer = sprite.nextData.constBits();
    QList<QImage> squares;
    for (const QPoint target : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300)}) {
        sprite.moveTo(target.x(), target.y());
        squares << drawOnce(sprite);
        QCOMPARE(sprite.nextData.constBits(), buffer);
        QCOMPARE(sprite.nextData.size(), QSize(7, 7));
        std::lock_guard lock(sprite.pictureLock);
        QVERIFY(sprite.sprite.constBits() != buffer);
    }
    // Three headings, three different pictures: each motion really rewrote the buffer.
    QVERIFY(squares[0] != squares[1]);
    QVERIFY(squares[1] != squares[2]);
}

void SpriteTest::otherTrajectories()
{
    Sprite sprite(display, pictureOf(letters));
    sprite.moveTo(10, 10);

    sprite.setTrajectory(std::make_unique<FixedTrajectory>(QPoint(300, 200)));
    drawOnce(sprite);
    QCOMPARE(sprite.getPosition(), QPoint(300, 200));

    sprite.resetTrajectory();
    drawOnce(sprite);
    QCOMPARE(sprite.getPosition(), QPoint(10, 10));

    sprite.setTrajectory(std::make_unique<FixedTrajectory>(QPoint(300, 200)));
    sprite.setTrajectory(nullptr);
    drawOnce(sprite);
    QCOMPARE(sprite.getPosition(), QPoint(10, 10));
}

void SpriteTest::disposeDropsPicture()
{
    Sprite sprite(display, pictureOf(letters));
    sprite.moveTo(100, 100);
    QVERIFY(!isBlank(drawOnce(sprite)));

    sprite.dispose();
    QVERIFY(isBlank(drawOnce(sprite)));

    // The next motion makes a picture again.
    sprite.moveTo(200, 100);
    QVERIFY(!isBlank(drawOnce(sprite)));
}

QTEST_MAIN(SpriteTest)
#include "tst_sprite.moc"
