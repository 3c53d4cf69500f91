// The window system the game picks in a Wayland session, where it must still be able to put the
// pointer on the butterfly. What it asks of a window manager is tested in real windows, under
// desktops with panels.

#include "platform/WindowManager.h"

#include <QtTest>

class TestWindowManager : public QObject {
    Q_OBJECT
private slots:
    void windowSystemInAWaylandSession_data();
    void windowSystemInAWaylandSession();
};

void TestWindowManager::windowSystemInAWaylandSession_data()
{
    QTest::addColumn<QString>("named");   // QT_QPA_PLATFORM before; empty: unset
    QTest::addColumn<QString>("wayland"); // WAYLAND_DISPLAY
    QTest::addColumn<QString>("x11");     // DISPLAY (XWayland's, in a Wayland session)
    QTest::addColumn<QString>("chosen");  // QT_QPA_PLATFORM after

    QTest::newRow("Wayland with XWayland") << "" << "wayland-0" << ":0" << "xcb";
    QTest::newRow("Wayland without XWayland") << "" << "wayland-0" << "" << "";
    QTest::newRow("X11 session") << "" << "" << ":0" << "";
    QTest::newRow("the user's own choice") << "wayland" << "wayland-0" << ":0" << "wayland";
}

void TestWindowManager::windowSystemInAWaylandSession()
{
    QFETCH(QString, named);
    QFETCH(QString, wayland);
    QFETCH(QString, x11);
    QFETCH(QString, chosen);
    const auto set = [](const char* name, const QString& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    };
    const QByteArray before[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                 qgetenv("DISPLAY")};
    set("QT_QPA_PLATFORM", named);
    set("WAYLAND_DISPLAY", wayland);
    set("DISPLAY", x11);

    mirvelo::platform::chooseWindowSystem();
    const QString after = qEnvironmentVariable("QT_QPA_PLATFORM");

    set("QT_QPA_PLATFORM", QString::fromUtf8(before[0]));
    set("WAYLAND_DISPLAY", QString::fromUtf8(before[1]));
    set("DISPLAY", QString::fromUtf8(before[2]));
    QCOMPARE(after, chosen);
}

QTEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
