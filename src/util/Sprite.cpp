#include "util/Sprite.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace mirvelo::util {

void Sprite::CursorTrajectory::getNextPoint(QPoint& p)
{
    p.setX(sprite.pointX);
    p.setY(sprite.pointY);
}

Sprite::Sprite(QSize display, const QImage& image)
    : image(image)
    , trajectory(std::make_unique<CursorTrajectory>(*this))
{
    pointX = display.width() / 2;
    pointY = display.height() / 2;
    imageWidth = image.width();
    imageHeight = image.height();
    // The square holds the picture turned any way: its side is the picture's diagonal.
    const int side = static_cast<int>(
        std::sqrt(static_cast<double>(imageWidth * imageWidth + imageHeight * imageHeight)));
    spriteWidth = side;
    spriteHeight = side;
    origData = image.convertToFormat(QImage::Format_ARGB32);
    // Every motion rewrites this one buffer. Until the first motion writes its alpha it is
    // black and opaque, like any picture that carries no alpha of its own.
    nextData = QImage(side, side, QImage::Format_ARGB32);
    nextData.fill(qRgb(0, 0, 0));
    sprite = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
}

void Sprite::setVisible(bool visible)
{
    this->visible = visible;
}

void Sprite::setRange(double range)
{
    this->range = range;
}

void Sprite::setPosition(int x, int y)
{
    this->x = x;
    this->y = y;
}

void Sprite::moveTo(int x, int y)
{
    pointX = x;
    pointY = y;
}

QPoint Sprite::getPosition() const
{
    return QPoint(x, y);
}

double Sprite::getDistance(double px, double py) const
{
    const double dx = px - x;
    const double dy = py - y;
    return std::sqrt(dx * dx + dy * dy);
}

QRect Sprite::getClipRectangle() const
{
    // Two thirds of the picture's size, not half the square: the picture's centre, at the
    // square's centre, falls a few pixels right of and below the position (3.5 for 80 x 80).
    return QRect(x - 2 * imageWidth / 3, y - 2 * imageHeight / 3, spriteWidth, spriteHeight);
}

void Sprite::draw(QPainter& gc)
{
    trajectory->getNextPoint(point);
    if (point.x() != x || point.y() != y) {
        doMotion(point.x(), point.y());
        // A copy of its own: the next motion rewrites nextData while this one may be painted.
        QImage turned = nextData.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        std::lock_guard lock(pictureLock);
        sprite = std::move(turned);
    }
    if (visible) {
        std::lock_guard lock(pictureLock);
        gc.drawImage(getClipRectangle().topLeft(), sprite);
    }
}

void Sprite::setTrajectory(std::unique_ptr<Trajectory> trajectory)
{
    if (!trajectory) {
        resetTrajectory();
        return;
    }
    this->trajectory = std::move(trajectory);
}

void Sprite::resetTrajectory()
{
    trajectory = std::make_unique<CursorTrajectory>(*this);
}

void Sprite::dispose()
{
    std::lock_guard lock(pictureLock);
    sprite = QImage();
}

void Sprite::doMotion(int tx, int ty)
{
    const int fromX = x;
    const int fromY = y;
    const int dx = tx - fromX;
    const int dy = ty - fromY;
    const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // A small dead zone keeps the picture from flipping about on the pointer's every jitter.
    if (dist < edge)
        return;
    const double ux = dx / dist;
    const double uy = dy / dist;
    const double step = range;
    if (step < dist && step != 0.0) {
        x = static_cast<int>(ux * step + fromX);
        y = static_cast<int>(uy * step + fromY);
    } else {
        x = tx;
        y = ty;
    }
    turn(ux, uy);
}

void Sprite::turn(double ux, double uy)
{
    const int squareWidth = nextData.width();
    const int squareHeight = nextData.height();
    const int w = origData.width();
    const int h = origData.height();
    const double halfSquareWidth = squareWidth / 2.0;
    const double halfSquareHeight = squareHeight / 2.0;
    const double halfW = w / 2.0;
    const double halfH = h / 2.0;

    const uchar* sourceBits = origData.constBits();
    const qsizetype sourceLine = origData.bytesPerLine();
    uchar* targetBits = nextData.bits();
    const qsizetype targetLine = nextData.bytesPerLine();

    // Square pixel (i, j) lies at (a, b) from the square's centre and shows picture pixel
    // sx = a*uy - b*ux + w/2, sy = -a*ux - b*uy + h/2, each truncated toward zero. The column's
    // products are the same for every row, so they are taken once.
    std::vector<double> aUy(squareWidth);
    std::vector<double> minusAUx(squareWidth);
    for (int i = 0; i < squareWidth; ++i) {
        const double a = i - halfSquareWidth;
        aUy[i] = a * uy;
        minusAUx[i] = -a * ux;
    }
    // One picture pixel for each square pixel (no blending), alpha included; pixels beyond the
    // picture become transparent.
    for (int j = 0; j < squareHeight; ++j) {
        auto* target = reinterpret_cast<QRgb*>(targetBits + j * targetLine);
        const double b = j - halfSquareHeight;
        const double bux = b * ux;
        const double buy = b * uy;
        for (int i = 0; i < squareWidth; ++i) {
            const int sx = static_cast<int>(aUy[i] - bux + halfW);
            const int sy = static_cast<int>(minusAUx[i] - buy + halfH);
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                target[i] = reinterpret_cast<const QRgb*>(sourceBits + sy * sourceLine)[sx];
            else
                target[i] &= RGB_MASK;
        }
    }
}

} // namespace mirvelo::util
