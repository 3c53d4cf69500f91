#include "zennets/Zennets.h"

#include <QPainter>
#include <QTest>

#include <vector>

using mirvelo::zennets::Zennets;

// A board over a whole 3840 x 2160 screen, as the field course lays it out: 26 x 15 cells.
class ZennetsBench : public QObject {
    Q_OBJECT

    static QImage picture()
    {
        QImage image(120, 120, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba(255, 2 * x, 2 * y, (x + y) % 256));
        return image;
    }

private slots:
    // Every pointer move asks each board for the cell under the pointer.
    void getIndicesOverEveryCell()
    {
        const Zennets zennets(nullptr, picture(), QRect(0, 0, 3840, 2160), QColor(217, 221, 117));
        std::vector<QPoint> centres;
        for (int x = 0; x < zennets.getCountX(); ++x)
            for (int y = 0; y < zennets.getCountY(); ++y)
                centres.emplace_back(zennets.getZennetCenterX(x, y), zennets.getZennetCenterY(x, y));
        QCOMPARE(centres.size(), std::size_t(26 * 15));

        int hits = 0;
        QBENCHMARK {
            hits = 0;
            for (const QPoint& centre : centres)
                hits += zennets.getIndices(centre.x(), centre.y()).has_value();
        }
        QCOMPARE(hits, int(centres.size()));
    }

    // Opening a cell repaints just that cell.
    void paintFragmentOverOneCell()
    {
        Zennets zennets(nullptr, picture(), QRect(0, 0, 3840, 2160), QColor(217, 221, 117));
        zennets.setStateTrue(10, 7);
        const QRect cell = zennets.getZennetBounds(10, 7);
        QImage buffer(3840, 2160, QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::white);
        QPainter gc(&buffer);
        QBENCHMARK {
            zennets.paintFragment(gc, cell, 0, 0);
        }
    }
};

QTEST_MAIN(ZennetsBench)
#include "bench_zennets.moc"
