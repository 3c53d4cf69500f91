// The window system the game picks in a Wayland session, where it must still be able to put the
// pointer on the butterfly, and that the choice stays the game's own. What it asks of a window
// manager is tested in real windows, under desktops with panels.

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
    QTest::addColumn<QString>("named");       // QT_QPA_PLATFORM; empty: unset
    QTest::addColumn<QStringList>("options"); // the program's own arguments after its name
    QTest::addColumn<QString>("wayland");     // WAYLAND_DISPLAY
    QTest::addColumn<QString>("x11");         // DISPLAY (XWayland's, in a Wayland session)
    QTest::addColumn<QStringList>("chosen");  // the arguments for the application after the name

    const QStringList none;
    const QStringList x11{"-platform", "xcb"};
    QTest::newRow("Wayland with XWayland") << "" << none << "wayland-0" << ":0" << x11;
    QTest::newRow("Wayland without XWayland") << "" << none << "wayland-0" << "" << none;
    QTest::newRow("X11 session") << "" << none << "" << ":0" << none;
    QTest::newRow("the user's own choice")
        << "wayland" << none << "wayland-0" << ":0" << none;
    QTest::newRow("the user's own option")
        << "" << QStringList{"-platform", "wayland"} << "wayland-0" << ":0"
        << QStringList{"-platform", "wayland"};
    QTest::newRow("the user's own option, written long")
        << "" << QStringList{"--platform", "wayland"} << "wayland-0" << ":0"
        << QStringList{"--platform", "wayland"};
    QTest::newRow("other options kept")
        << "" << QStringList{"-style", "fusion"} << "wayland-0" << ":0"
        << QStringList{"-style", "fusion", "-platform", "xcb"};
}

void TestWindowManager::windowSystemInAWaylandSession()
{
    QFETCH(QString, named);
    QFETCH(QStringList, options);
    QFETCH(QString, wayland);
    QFETCH(QString, x11);
    QFETCH(QStringList, chosen);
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

    QList<QByteArray> given{"yarvel"};
    for (const QString& option : options)
        given << option.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& argument : given)
        argv.push_back(argument.data());
    const std::vector<char*> arguments =
        mirvelo::platform::chooseWindowSystem(int(argv.size()), argv.data());
    const QString platformAfter = qEnvironmentVariable("QT_QPA_PLATFORM");

    set("QT_QPA_PLATFORM", QString::fromUtf8(before[0]));
    set("WAYLAND_DISPLAY", QString::fromUtf8(before[1]));
    set("DISPLAY", QString::fromUtf8(before[2]));

    // As argv: the program's name first, a null pointer last.
    QVERIFY(arguments.size() >= 2);
    QCOMPARE(arguments.front(), argv.front());
    QCOMPARE(arguments.back(), nullptr);
    QStringList after;
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        after << QString::fromUtf8(arguments[i]);
    QCOMPARE(after, chosen);
    // The programs the game starts see the environment the session gave it.
    QCOMPARE(platformAfter, named);
}

QTEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
