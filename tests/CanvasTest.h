#pragma once

// What the tests of the play canvas's painting, rules and intro flight share on top of
// YarvelTest.h: reading layers and the window back, telling the game's pictures apart, and
// telling a disposed board from a live one.

#include "YarvelTest.h"

#include "util/Random.h"
#include "zennets/Zennets.h"

#include <QBackingStore>
#include <QPainter>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace canvastest {

using mirvelo::zennets::BoardLayout;
using mirvelo::zennets::Yarvel;
using mirvelo::zennets::Zennets;

inline const QColor Background(217, 221, 117);

// The pixel as the layers store it (premultiplied; every colour here is opaque, so the same).
inline QRgb stored(const QColor& colour)
{
    return qPremultiply(colour.rgba());
}

// How many pixels of image satisfy test, and the smallest rectangle that holds them all.
struct PixelCount {
    qsizetype count = 0;
    QRect bounds;
};

inline PixelCount pixelsWhere(const QImage& image, const std::function<bool(QRgb)>& test,
                              QRect within = QRect())
{
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    within = within.isNull() ? argb.rect() : within & argb.rect();
    PixelCount result;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!test(line[x]))
                continue;
            ++result.count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (result.count > 0)
        result.bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    return result;
}

inline PixelCount pixelsOf(const QImage& image, const QColor& colour, QRect within = QRect())
{
    const QRgb value = stored(colour);
    return pixelsWhere(image, [value](QRgb p) { return p == value; }, within);
}

inline PixelCount pixelsNotOf(const QImage& image, const QColor& colour, QRect within = QRect())
{
    const QRgb value = stored(colour);
    return pixelsWhere(image, [value](QRgb p) { return p != value; }, within);
}

inline qsizetype area(const QRect& r)
{
    return r.isEmpty() ? 0 : qsizetype(r.width()) * r.height();
}

// What the play window shows: the offscreen platform's backing store is a plain image, with the
// canvas at (2, 2) inside the window.
inline QImage* windowSurface(QWidget* window)
{
    QBackingStore* store = window->backingStore();
    if (!store || !store->paintDevice() || store->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    return static_cast<QImage*>(store->paintDevice());
}

// The canvas's pixel (x, y) on the window's surface.
inline QPoint onWindow(Yarvel& yarvel, QPoint canvas)
{
    return yarvel.mapTo(yarvel.window(), canvas);
}

// Which of the four pictures a cell shows coloured: the one whose every opaque pixel appears
// unchanged in the cell's rectangle of painted. -1 when none or more than one fits.
inline int colouredPictureAt(const QImage& painted, const QRect& cell,
                             const std::array<QImage, 4>& pictures, int* fits = nullptr)
{
    int found = -1;
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const QImage picture = pictures[i].convertToFormat(QImage::Format_ARGB32_Premultiplied);
        bool all = true;
        qsizetype opaque = 0;
        for (int y = 0; y < picture.height() && all; ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                if (qAlpha(p) != 255)
                    continue;
                ++opaque;
                if (painted.pixel(cell.x() + x, cell.y() + y) != p) {
                    all = false;
                    break;
                }
            }
        }
        if (all && opaque > 0) {
            found = i;
            ++count;
        }
    }
    if (fits)
        *fits = count;
    return count == 1 ? found : -1;
}

// A board painted on its own over its bounds, onto a transparent image of the given size.
inline QImage paintedAlone(const Zennets& board, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter gc(&image);
    board.paintFragment(gc, board.getBounds(), 0, 0);
    gc.end();
    return image;
}

// A disposed board has no grey picture left: its unopened cell (0, 0), which no other cell
// covers, paints as a plain patch of the board's background. A live board paints the picture.
inline bool cellsBlank(const Zennets& board, QSize size)
{
    const QImage image = paintedAlone(board, size);
    const QRect cell = board.getZennetBounds(0, 0) & image.rect();
    const QRgb first = image.pixel(cell.topLeft());
    return pixelsWhere(image, [first](QRgb p) { return p != first; }, cell).count == 0;
}

// Every board of a layout, in reading order.
inline std::vector<std::shared_ptr<Zennets>> boardsOf(const std::shared_ptr<BoardLayout>& layout)
{
    std::vector<std::shared_ptr<Zennets>> boards;
    if (!layout)
        return boards;
    for (int row = 0; row < layout->rows(); ++row)
        for (int column = 0; column < layout->columns(row); ++column)
            boards.push_back(layout->at(row, column));
    return boards;
}

// The whole layout painted afresh, as paintBuffer paints it: background, then the boards from
// the last row and column to the first.
inline QImage paintedLayout(const BoardLayout* layout, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter gc(&image);
    const QRect all(QPoint(0, 0), size);
    gc.fillRect(all, Background);
    BoardLayout::anyBoard(layout, [&](int, int, Zennets& board) {
        board.paintFragment(gc, all, 0, 0);
        return false;
    });
    gc.end();
    return image;
}

// How many pixels of two images of the same size differ.
inline qsizetype differingPixels(const QImage& a, const QImage& b)
{
    qsizetype differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differ += la[x] != lb[x] ? 1 : 0;
    }
    return differ;
}

// Hands the shared random source the four values of a flight, then a tail of 0.5s, so that
// the number of draws taken can be read back.
struct ScriptedDraws {
    static constexpr std::size_t Scripted = 10;

    ScriptedDraws(double r1, double r2, double r3, double r4)
    {
        mirvelo::util::Random::script({r1, r2, r3, r4, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    }
    ~ScriptedDraws() { mirvelo::util::Random::unscript(); }
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

    std::size_t taken() const { return Scripted - mirvelo::util::Random::scriptedLeft(); }
};

// A rule of the tests' own: its levels are lists of boards given in advance. A board's picture
// is larger than the board unless one is given, so it has no cells and paints only its
// background colour, and a level of such boards counts as done (no closing copies to place).
struct BoardSpec {
    QRect bounds;
    QColor colour;
    QImage picture = QImage();
};

class ListedRule : public mirvelo::zennets::YarvelRule {
public:
    explicit ListedRule(std::vector<std::vector<std::vector<BoardSpec>>> levels)
        : YarvelRule(static_cast<int>(levels.size()))
        , levels(std::move(levels))
    {
    }

    // The levels laid out so far, in order.
    std::vector<int> laidOut;

protected:
    std::shared_ptr<BoardLayout> getRule(Yarvel& yarvel, int, int, int game) override
    {
        laidOut.push_back(game);
        std::vector<BoardLayout::Row> rows;
        for (const auto& row : levels[game]) {
            BoardLayout::Row boards;
            for (const BoardSpec& spec : row) {
                QImage picture = spec.picture;
                if (picture.isNull()) {
                    picture = QImage(1000, 1000, QImage::Format_ARGB32_Premultiplied);
                    picture.fill(Qt::transparent);
                }
                boards.push_back(std::make_shared<Zennets>(&yarvel, picture, spec.bounds,
                                                           spec.colour, false));
            }
            rows.push_back(std::move(boards));
        }
        return std::make_shared<BoardLayout>(std::move(rows));
    }

private:
    std::vector<std::vector<std::vector<BoardSpec>>> levels;
};

} // namespace canvastest
