// yarvel-assets: makes every asset of the game from code. See CMakeLists.txt for the options.

#include "HelpPage.h"
#include "Music.h"
#include "Pictures.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

struct Request {
    QString pictures;
    QString music;
    QString help;
    QString contactSheet;
};

Request readArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Makes the pictures, the music and the help page of Yarvel.");
    const QCommandLineOption pictures("pictures", "Draw the six pictures into <dir>.", "dir");
    const QCommandLineOption music("music", "Synthesise the five tracks into <dir>.", "dir");
    const QCommandLineOption help("help", "Write the help page into <dir>.", "dir");
    const QCommandLineOption sheet("contact-sheet", "Render a review sheet of the pictures to <file>.", "file");
    const QCommandLineOption usage(QStringList { "h", "usage" }, "Show this text.");
    parser.addOptions({ pictures, music, help, sheet, usage });
    parser.process(arguments);
    if (parser.isSet(usage) || !parser.positionalArguments().isEmpty()
        || !(parser.isSet(pictures) || parser.isSet(music) || parser.isSet(help) || parser.isSet(sheet))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::exit(parser.isSet(usage) ? 0 : 2);
    }
    return { parser.value(pictures), parser.value(music), parser.value(help), parser.value(sheet) };
}

QString prepare(const QString& dir)
{
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create the folder " + dir.toStdString());
    return QDir(dir).absolutePath();
}

} // namespace

int main(int argc, char* argv[])
{
    // The pictures need a GUI application (fonts, the style's disabled look); the music and the
    // help page do not, so the build runs the generator without any display.
    bool drawing = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        drawing = drawing || argument.startsWith("--pictures") || argument.startsWith("--contact-sheet");
    }
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // nothing is ever shown
    std::unique_ptr<QCoreApplication> application;
    if (drawing)
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    const Request request = readArguments(QCoreApplication::arguments());

    try {
        using namespace mirvelo::tools;
        if (!request.pictures.isEmpty())
            writePictures(prepare(request.pictures));
        if (!request.music.isEmpty())
            writeMusic(prepare(request.music));
        if (!request.help.isEmpty())
            writeHelpPage(prepare(request.help));
        if (!request.contactSheet.isEmpty())
            writeContactSheet(request.contactSheet);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "yarvel-assets: %s\n", error.what());
        return 1;
    }
    return 0;
}
