#include "util/EmptyCursor.h"

#include <QBitmap>
#include <QWidget>
#include <QtTest>

using mirvelo::util::EmptyCursor;

class EmptyCursorTest : public QObject {
    Q_OBJECT

private slots:
    void showsNothing();
    void eachCallMakesItsOwnPointer();
};

void EmptyCursorTest::showsNothing()
{
    const QCursor cursor = EmptyCursor::createCursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(0, 0));

    // Qt draws a pointer pixel whose bitmap and mask bits are both 0 as transparent; Qt::color0
    // is the 0 bit of a bitmap.
    const QImage bitmap = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    QCOMPARE(bitmap.size(), QSize(1, 1));
    QCOMPARE(mask.size(), QSize(1, 1));
    QCOMPARE(bitmap.pixel(0, 0), QColor(Qt::color0).rgb());
    QCOMPARE(mask.pixel(0, 0), QColor(Qt::color0).rgb());
}

void EmptyCursorTest::eachCallMakesItsOwnPointer()
{
    QCursor kept = EmptyCursor::createCursor();
    {
        const QCursor dropped = EmptyCursor::createCursor();
        QVERIFY(dropped.bitmap().cacheKey() != kept.bitmap().cacheKey());
        QVERIFY(dropped.mask().cacheKey() != kept.mask().cacheKey());
    }
    // Still whole after the other one is gone, and usable as a window's pointer.
    QWidget window;
    window.setCursor(kept);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(window.cursor().bitmap().size(), QSize(1, 1));
    QCOMPARE(window.cursor().mask().toImage().pixel(0, 0), QColor(Qt::color0).rgb());
}

QTEST_MAIN(EmptyCursorTest)
#include "tst_emptycursor.moc"
