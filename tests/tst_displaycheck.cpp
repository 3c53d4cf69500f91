// Whether the game finds, before the application is made, that the X server it would draw through
// cannot be reached; and that it leaves every other window system, named by the user or by the
// session, to the toolkit. A display where no server runs is tried in real starts of the program
// (no_display.sh), which finds a display number that no server uses.

#include "platform/DisplayCheck.h"

#include <QtTest>

#include <array>
#include <optional>

namespace {

// The variables that choose the window system, set for one case and given back after it.
class Session {
public:
    static constexpr std::array<const char*, 4> names{"QT_QPA_PLATFORM", "DISPLAY",
                                                      "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};

    explicit Session(const std::array<QString, 4>& values)
    {
        for (std::size_t i = 0; i < names.size(); ++i) {
            before[i] = qgetenv(names[i]);
            wasSet[i] = qEnvironmentVariableIsSet(names[i]);
            set(i, values[i].isEmpty() ? std::nullopt : std::optional(values[i].toUtf8()));
        }
    }

    ~Session()
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            set(i, wasSet[i] ? std::optional(before[i]) : std::nullopt);
    }

private:
    static void set(std::size_t i, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(names[i], *value);
        else
            qunsetenv(names[i]);
    }

    std::array<QByteArray, 4> before;
    std::array<bool, 4> wasSet{};
};

} // namespace

class TestDisplayCheck : public QObject {
    Q_OBJECT
private slots:
    void unreachableDisplay_data();
    void unreachableDisplay();
};

void TestDisplayCheck::unreachableDisplay_data()
{
    QTest::addColumn<QString>("named");       // QT_QPA_PLATFORM; empty: unset
    QTest::addColumn<QString>("display");     // DISPLAY
    QTest::addColumn<QString>("wayland");     // WAYLAND_DISPLAY
    QTest::addColumn<QString>("session");     // XDG_SESSION_TYPE
    QTest::addColumn<QStringList>("options"); // the arguments after the program's name
    QTest::addColumn<QString>("failure");     // empty: left to the toolkit

    const QStringList none;
    const QString unset;
    const QString notSet = "cannot open a display: DISPLAY is not set";
    const QString nonsense = "cannot open the display nonsense";
    QTest::newRow("none named, DISPLAY unset") << "" << unset << "" << "" << none << notSet;
    QTest::newRow("none named, nonsense") << "" << "nonsense" << "" << "" << none << nonsense;
    QTest::newRow("X11 named") << "xcb" << "nonsense" << "" << "" << none << nonsense;
    QTest::newRow("X11 named with its options")
        << "xcb:nograb" << "nonsense" << "" << "" << none << nonsense;
    QTest::newRow("X11 named as an option, over the environment")
        << "offscreen" << "nonsense" << "" << "" << QStringList{"-platform", "xcb"} << nonsense;
    QTest::newRow("the display named as an option")
        << "" << unset << "" << "" << QStringList{"-display", "elsewhere"}
        << "cannot open the display elsewhere";
    QTest::newRow("the X11 session of a desktop without its server")
        << "" << unset << "" << "x11" << none << notSet;
    QTest::newRow("offscreen named") << "offscreen" << unset << "" << "" << none << "";
    QTest::newRow("Wayland named") << "wayland" << "nonsense" << "" << "" << none << "";
    QTest::newRow("a list of window systems named")
        << "wayland;xcb" << unset << "" << "" << none << "";
    QTest::newRow("offscreen named as an option, over the environment")
        << "xcb" << "nonsense" << "" << "" << QStringList{"--platform", "offscreen"} << "";
    QTest::newRow("the last option counts")
        << "" << "nonsense" << "" << "" << QStringList{"-platform", "xcb", "-platform", "offscreen"}
        << "";
    QTest::newRow("a Wayland compositor runs") << "" << unset << "wayland-0" << "" << none << "";
    QTest::newRow("a Wayland session") << "" << unset << "" << "wayland" << none << "";
}

void TestDisplayCheck::unreachableDisplay()
{
    QFETCH(QString, named);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, session);
    QFETCH(QStringList, options);
    QFETCH(QString, failure);

    QList<QByteArray> given{"yarvel"};
    for (const QString& option : options)
        given << option.toUtf8();
    std::vector<char*> arguments;
    for (QByteArray& argument : given)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    const Session chosen({named, display, wayland, session});
    QCOMPARE(QString::fromStdString(mirvelo::platform::unreachableDisplay(arguments)), failure);
}

QTEST_APPLESS_MAIN(TestDisplayCheck)
#include "tst_displaycheck.moc"
