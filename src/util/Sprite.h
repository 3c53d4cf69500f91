#pragma once

#include "util/Trajectory.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <atomic>
#include <memory>
#include <mutex>

class QPainter;
class SpriteTest;

namespace mirvelo::util {

// A picture that moves toward the target its trajectory gives and turns its top toward the
// direction of its motion. It moves only when drawn: one step per draw.
class Sprite {
public:
    // display: the size of the display bounds; the first target is its centre.
    Sprite(QSize display, const QImage& image);

    void setVisible(bool visible);
    void setRange(double range);
    void setPosition(int x, int y);
    void moveTo(int x, int y);
    QPoint getPosition() const;
    double getDistance(double px, double py) const;
    QRect getClipRectangle() const;
    void draw(QPainter& gc);

    // A null trajectory, like resetTrajectory, goes back to following moveTo.
    void setTrajectory(std::unique_ptr<Trajectory> trajectory);
    void resetTrajectory();
    // Frees the sprite picture; the next motion makes a new one.
    void dispose();

private:
    friend class ::SpriteTest;

    // Heads for the sprite's own target, the last point given to moveTo.
    class CursorTrajectory : public Trajectory {
    public:
        explicit CursorTrajectory(const Sprite& sprite) : sprite(sprite) {}
        void getNextPoint(QPoint& p) override;
    private:
        const Sprite& sprite;
    };

    void doMotion(int tx, int ty);
    // Writes into nextData the picture with its top along (ux, uy).
    void turn(double ux, double uy);

    const QImage image;
    std::atomic<double> range{0.0};
    std::atomic<double> edge{5.0};
    std::unique_ptr<Trajectory> trajectory;
    QImage origData;            // the upright picture, ARGB32
    QImage nextData;            // the turned picture, rewritten in place by every motion
    std::atomic<int> x{0}, y{0};
    std::atomic<int> pointX{0}, pointY{0};
    std::atomic<int> imageWidth{0}, imageHeight{0};
    std::atomic<int> spriteWidth{0}, spriteHeight{0};
    QPoint point;
    QImage sprite;              // what draw paints; replaced under pictureLock
    std::mutex pictureLock;
    std::atomic<bool> visible{true};
};

} // namespace mirvelo::util
