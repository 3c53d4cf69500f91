#include "zennets/Zennets.h"

#include "util/Random.h"
#include "zennets/Yarvel.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <stdexcept>

namespace mirvelo::zennets {

namespace {

// Left and top edges inside, right and bottom edges outside. Written out rather than taken
// from QRect::contains so that it reads the same as the overlap test below.
bool contains(const QRect& r, int x, int y)
{
    return x >= r.x() && y >= r.y() && x - r.x() < r.width() && y - r.y() < r.height();
}

// Rectangles that only touch do not overlap.
bool intersects(const QRect& r, const QRect& area)
{
    return r.x() < area.x() + area.width() && r.y() < area.y() + area.height()
        && r.x() + r.width() > area.x() && r.y() + r.height() > area.y();
}

// The common part of two rectangles; no area at all when they do not overlap.
QRect intersection(const QRect& a, const QRect& b)
{
    const int left = std::max(a.x(), b.x());
    const int top = std::max(a.y(), b.y());
    const int right = std::min(a.x() + a.width(), b.x() + b.width());
    const int bottom = std::min(a.y() + a.height(), b.y() + b.height());
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

// A one-pixel outline of a rounded rectangle. Like the outline of a drawn rectangle it covers
// columns r.x() to r.x() + r.width() and rows r.y() to r.y() + r.height(), both ends included;
// the corners are arcs `arc` pixels across. Set pixel by pixel: the painter's own rounded
// rectangles come out lopsided at this size, and this way neither its pen nor its render hints
// move the frame.
void drawRoundOutline(QPainter& gc, const QRect& r, int arc, const QColor& colour)
{
    const int left = r.x();
    const int top = r.y();
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    const int radius = std::max(0, std::min({arc / 2, r.width() / 2, r.height() / 2}));

    const int across = r.width() - 2 * radius + 1;
    const int down = r.height() - 2 * radius + 1;
    gc.fillRect(QRect(left + radius, top, across, 1), colour);
    gc.fillRect(QRect(left + radius, bottom, across, 1), colour);
    gc.fillRect(QRect(left, top + radius, 1, down), colour);
    gc.fillRect(QRect(right, top + radius, 1, down), colour);

    // The four corner arcs, by the midpoint circle walk over one octant, mirrored.
    const int centreLeft = left + radius;
    const int centreRight = right - radius;
    const int centreTop = top + radius;
    const int centreBottom = bottom - radius;
    const auto plot = [&](int a, int b) {
        for (const QPoint& p : {QPoint(centreLeft - a, centreTop - b),
                                QPoint(centreRight + a, centreTop - b),
                                QPoint(centreLeft - a, centreBottom + b),
                                QPoint(centreRight + a, centreBottom + b)})
            gc.fillRect(QRect(p, QSize(1, 1)), colour);
    };
    int a = 0;
    int b = radius;
    int decision = 1 - radius;
    while (a <= b) {
        plot(a, b);
        plot(b, a);
        if (decision < 0) {
            decision += 2 * a + 3;
        } else {
            decision += 2 * (a - b) + 5;
            --b;
        }
        ++a;
    }
}

} // namespace

Zennets::Zennets(Yarvel* yarvel, const QImage& zennet, const QRect& bounds,
                 const QColor& background, bool withBorder)
    : zennet(zennet.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
      gray(createGrayImage(zennet)),
      background(background),
      bounds(bounds),
      border(10, 137, 22),
      yarvel(yarvel),
      withBorder(withBorder)
{
    const int width = zennet.width();
    const int height = zennet.height();

    // The picture's height spaces the cells in both directions.
    padding = withBorder ? 0 : height / 5;
    noise = withBorder ? 0.0 : 3.0;

    countX = bounds.width() / (padding + width);
    countY = bounds.height() / (padding + height);
    // An odd leftover pixel stays on the right (bottom) side.
    shiftX = (bounds.width() - countX * (padding + width)) / 2;
    shiftY = (bounds.height() - countY * (padding + height)) / 2;

    if (countX > 0 && countY > 0) {
        state.assign(countX, std::vector<bool>(countY, false));
        zennets.assign(countX, std::vector<QRect>(countY));
        edge = countX * countY;
    }

    // The order of the draws fixes which number lands in which cell: last column first, last
    // row first, x before y. A framed board draws too, although its jitter is always 0.
    for (int x = countX - 1; x >= 0; --x) {
        for (int y = countY - 1; y >= 0; --y) {
            const int cellX = randomPosition(bounds.x() + shiftX, x, width, bounds.width());
            const int cellY = randomPosition(bounds.y() + shiftY, y, height, bounds.height());
            zennets[x][y] = QRect(cellX, cellY, width, height);
        }
    }

    finalZennets.resize(static_cast<std::size_t>(5) * edge);
}

int Zennets::randomPosition(int origin, int index, int size, int length) const
{
    const int jitter = static_cast<int>(((util::Random::random() - 0.5) * noise) * padding);
    int offset = padding / 2 + (padding + size) * index + jitter;
    if (offset < 0)
        offset = 0;
    // Measured against the board's full length, so a cell of the last column may reach past
    // the board by up to the centring shift.
    if (offset + size > length)
        offset = length - size;
    return origin + offset;
}

QImage Zennets::createGrayImage(const QImage& image)
{
    if (image.isNull())
        throw std::invalid_argument("a board needs a picture");

    QStyleOption option;
    const QPixmap disabled = QApplication::style()->generatedIconPixmap(
        QIcon::Disabled, QPixmap::fromImage(image), &option);

    // The style's grey look, with the picture's own transparency. Alpha is rewritten on
    // straight (non-premultiplied) pixels so that the grey values are kept as they are.
    QImage grey = disabled.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage alpha = image.convertToFormat(QImage::Format_ARGB32);
    if (grey.size() != alpha.size())
        throw std::runtime_error("the style's disabled picture has another size");
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        const auto* source = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < grey.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(source[x]));
    }
    return grey.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void Zennets::checkIndices(int x, int y) const
{
    if (x < 0 || x >= countX || y < 0 || y >= countY)
        throw std::out_of_range("no such cell on the board");
}

void Zennets::setStateTrue(int x, int y)
{
    checkIndices(x, y);
    state[x][y] = true;
    ++count;
}

bool Zennets::getState(int x, int y) const
{
    checkIndices(x, y);
    return state[x][y];
}

const QRect& Zennets::getZennetBounds(int x, int y) const
{
    checkIndices(x, y);
    return zennets[x][y];
}

int Zennets::getZennetCenterX(int x, int y) const
{
    checkIndices(x, y);
    return zennets[x][y].x() + zennet.width() / 2;
}

int Zennets::getZennetCenterY(int x, int y) const
{
    checkIndices(x, y);
    return zennets[x][y].y() + zennet.height() / 2;
}

bool Zennets::done() const
{
    return edge == count;
}

std::optional<QPoint> Zennets::getIndices(int x, int y) const
{
    // Where jittered cells overlap, the higher column wins, then the higher row.
    for (int cx = countX - 1; cx >= 0; --cx)
        for (int cy = countY - 1; cy >= 0; --cy)
            if (contains(zennets[cx][cy], x, y))
                return QPoint(cx, cy);
    return std::nullopt;
}

bool Zennets::needMusic(int x, int y) const
{
    return !withBorder || contains(bounds, x, y);
}

void Zennets::paintFragment(QPainter& gc, const QRect& area, int dx, int dy) const
{
    const QRect clear = intersection(bounds, area);
    if (!clear.isEmpty())
        gc.fillRect(clear.translated(-dx, -dy), background);

    if (withBorder) {
        // Two one-pixel outlines make the frame two pixels thick.
        const QRect outline(bounds.x() - dx, bounds.y() - dy, bounds.width(), bounds.height());
        drawRoundOutline(gc, outline, 10, border);
        drawRoundOutline(gc, outline.adjusted(1, 1, -1, -1), 8, border);
    }

    // Cells are drawn whole; the lower indices are drawn last and so lie on top.
    for (int x = countX - 1; x >= 0; --x) {
        for (int y = countY - 1; y >= 0; --y) {
            const QRect& cell = zennets[x][y];
            if (intersects(cell, area))
                gc.drawImage(cell.x() - dx, cell.y() - dy, state[x][y] ? zennet : gray);
        }
    }

    // Closing copies lie above every cell, each later one above the earlier ones.
    const int placed = outtroIndex.load();
    for (int i = 0; i < placed; ++i) {
        const QRect& copy = finalZennets[i];
        if (intersects(copy, area))
            gc.drawImage(copy.x() - dx, copy.y() - dy, zennet);
    }
}

bool Zennets::finalDone() const
{
    return outtroIndex.load() >= static_cast<int>(finalZennets.size());
}

void Zennets::addFinalZennet(QPainter* gc)
{
    const int index = outtroIndex.load();
    if (index >= static_cast<int>(finalZennets.size()))
        return; // every copy is placed: there is no slot left

    const int width = zennet.width();
    const int height = zennet.height();
    const double r1 = util::Random::random();
    const double r2 = util::Random::random();
    const int x = static_cast<int>(bounds.x() + r1 * (bounds.width() - width));
    const int y = static_cast<int>(bounds.y() + r2 * (bounds.height() - height));
    const QRect copy(x, y, width, height);
    finalZennets[index] = copy;
    // Counted before it is drawn, so that the repaint below paints it with the others.
    outtroIndex.store(index + 1);

    if (!gc)
        return;
    if (yarvel) {
        // Not drawn over what the buffer holds: a cell of the board above or to the left may
        // reach over this board's edge, and a paint of the whole canvas puts that cell over the
        // copy. Repainting the copy's square as such a paint does keeps the buffer what a fresh
        // paint would make, so the picture does not change when the canvas is repainted.
        yarvel->paintBuffer(copy);
    } else {
        gc->drawImage(x, y, zennet);
    }
}

void Zennets::dispose()
{
    gray = QImage();
    border = QColor();
}

} // namespace mirvelo::zennets
