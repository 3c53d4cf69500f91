#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <atomic>
#include <optional>
#include <vector>

class QPainter;

namespace mirvelo::zennets {

class Yarvel;

// One board: a rectangle of the play canvas tiled with picture cells, each grey until the
// butterfly opens it. Cells are addressed [column][row].
class Zennets {
public:
    // owner may be null (tests); then closing copies are recorded and drawn but not shown.
    Zennets(Yarvel* yarvel, const QImage& zennet, const QRect& bounds, const QColor& background,
            bool withBorder = false);

    // Cell access; an index outside the grid throws std::out_of_range and changes nothing.
    void setStateTrue(int x, int y);
    bool getState(int x, int y) const;
    const QRect& getZennetBounds(int x, int y) const;
    int getZennetCenterX(int x, int y) const;
    int getZennetCenterY(int x, int y) const;

    bool done() const;
    int getCountX() const { return countX; }
    int getCountY() const { return countY; }
    const QRect& getBounds() const { return bounds; }

    // The cell under the window point (x, y), column first; none in a gap.
    std::optional<QPoint> getIndices(int x, int y) const;
    bool needMusic(int x, int y) const;

    // Paints the board's part of area (window coordinates) with the origin of gc at (dx, dy).
    void paintFragment(QPainter& gc, const QRect& area, int dx, int dy) const;

    // Closing copies.
    bool finalDone() const;
    // Places the next copy; with a painter, also draws it. On the play canvas gc is the painter
    // of its buffer, where the copy's square is repainted as a paint of the whole canvas would
    // paint it and then shown on the window; without an owner the copy is drawn over what gc holds.
    void addFinalZennet(QPainter* gc);

    void dispose();

private:
    int randomPosition(int origin, int index, int size, int length) const;
    static QImage createGrayImage(const QImage& image);
    void checkIndices(int x, int y) const;

    const QImage zennet;
    double noise = 3.0;
    QImage gray;
    std::vector<std::vector<bool>> state;
    std::vector<std::vector<QRect>> zennets;
    int padding = 0;
    int count = 0;
    int edge = 0;
    std::vector<QRect> finalZennets;
    QColor background;
    QRect bounds;
    QColor border;
    int shiftX = 0;
    int shiftY = 0;
    int countX = 0;
    int countY = 0;
    std::atomic<int> outtroIndex{0};
    Yarvel* yarvel;
    bool withBorder;
};

} // namespace mirvelo::zennets
