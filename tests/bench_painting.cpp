// Benchmarks of the play canvas's painting: paintBuffer over the whole canvas with
// a glade level, paintControl over a 150 x 150 area with the butterfly moving, as a pointer
// move paints it, and paintBuffer over the square of a closing copy. Not timed tests: run by
// hand, on an offscreen display of the size given.
//
//   bench_painting [--display WIDTHxHEIGHT] [Qt Test options, e.g. -median 9]
//
// The display is 1920x1080 unless given; the targets are a whole-canvas repaint well inside one
// 60 Hz frame (16.7 ms) at 3840x2160, and a small repaint well under a millisecond.

#include "CanvasTest.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

using namespace canvastest;
using mirvelo::zennets::ZennetField;
using mirvelo::zennets::ZennetGlade;

namespace {

// Puts the first level of a course on show, its intro flight left waiting, with every cell
// coloured if asked.
void showFirstLevel(PlayWindow& play, std::unique_ptr<mirvelo::zennets::YarvelRule> course,
                    bool coloured)
{
    QCoreApplication::processEvents();
    play.yarvel->setRule(std::move(course));
    if (!coloured)
        return;
    for (const auto& board : boardsOf(play.inside().shown()))
        for (int x = 0; x < board->getCountX(); ++x)
            for (int y = 0; y < board->getCountY(); ++y)
                board->setStateTrue(x, y);
}

} // namespace

class BenchPainting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void paintBufferWholeCanvas_data();
    void paintBufferWholeCanvas();
    void paintControlWholeCanvas_data();
    void paintControlWholeCanvas();
    void paintControlSmallArea_data();
    void paintControlSmallArea();
    void paintBufferOverAClosingCopy_data();
    void paintBufferOverAClosingCopy();
};

void BenchPainting::initTestCase()
{
    const QSize size = QGuiApplication::primaryScreen()->virtualGeometry().size();
    std::printf("display: %d x %d\n", size.width(), size.height());
}

void BenchPainting::paintBufferWholeCanvas_data()
{
    QTest::addColumn<bool>("opened"); // every cell coloured rather than grey
    QTest::newRow("glade, grey cells") << false;
    QTest::newRow("glade, every cell coloured") << true;
}

// As at the start of every intro flight and on Backspace: the whole canvas, two layers and the
// window, with the glade's four boards.
void BenchPainting::paintBufferWholeCanvas()
{
    QFETCH(bool, opened);
    PlayWindow play;
    showFirstLevel(play, std::make_unique<ZennetGlade>(), opened);
    const QRect all = play.yarvel->rect();
    QBENCHMARK {
        play.yarvel->paintBuffer(all);
    }
}

void BenchPainting::paintControlWholeCanvas_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("onto the window") << true;
    QTest::newRow("onto an image") << false;
}

// paintBuffer's share without the boards: the copy into screen, the butterfly and the copy out;
// onto an image, without the window's own surface.
void BenchPainting::paintControlWholeCanvas()
{
    QFETCH(bool, window);
    PlayWindow play;
    auto inside = play.inside();
    QCoreApplication::processEvents();
    QImage image(inside.buffer().size(), QImage::Format_ARGB32_Premultiplied);
    QPainter gc(&image);
    const QRect all = play.yarvel->rect();
    QBENCHMARK {
        play.yarvel->paintControl(window ? nullptr : &gc, all.x(), all.y(), all.width(), all.height());
    }
}

void BenchPainting::paintControlSmallArea_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("onto the window") << "window";
    QTest::newRow("onto an image") << "image";
    QTest::newRow("paintBuffer, the intro flight's step") << "flight";
}

// The butterfly moves at every call, turning as it goes; the area follows it, as a pointer move
// asks for. The flight's step repaints the butterfly's square through paintBuffer
// at two pixels a step.
void BenchPainting::paintControlSmallArea()
{
    QFETCH(QString, target);
    PlayWindow play;
    auto inside = play.inside();
    QCoreApplication::processEvents();
    play.yarvel->setRule(std::make_unique<ZennetGlade>());
    play.yarvel->paintBuffer(play.yarvel->rect());
    mirvelo::util::Sprite& butterfly = inside.butterfly();
    const QSize size = inside.buffer().size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter gc(&image);

    if (target == "flight") {
        butterfly.setRange(2.0);
        butterfly.setPosition(0, size.height() / 2);
        butterfly.moveTo(size.width(), size.height() / 2);
        QBENCHMARK {
            if (butterfly.getPosition().x() >= size.width() - 10)
                butterfly.setPosition(0, size.height() / 2);
            play.yarvel->paintBuffer(butterfly.getClipRectangle());
        }
        return;
    }

    butterfly.setRange(0.0);
    int step = 0;
    QBENCHMARK {
        // A pointer going round a circle of 200 pixels about the centre, 7 degrees a move.
        const double angle = (step++ % 360) * 7.0 * 3.14159265358979 / 180.0;
        const int x = size.width() / 2 + int(200 * std::cos(angle));
        const int y = size.height() / 2 + int(200 * std::sin(angle));
        butterfly.moveTo(x, y);
        play.yarvel->paintControl(target == "window" ? nullptr : &gc, x - 75, y - 75, 150, 150);
    }
}

void BenchPainting::paintBufferOverAClosingCopy_data()
{
    QTest::addColumn<bool>("allPlaced"); // every closing copy placed rather than none
    QTest::newRow("field, the first copy") << false;
    QTest::newRow("field, the last copy") << true;
}

// Every step of a closing sequence repaints the square of its new copy as a paint of the whole
// canvas would: the background, the cells and every copy placed that meet it. The field has the
// most cells and copies on one board, and the last step of its sequence the most to go through.
void BenchPainting::paintBufferOverAClosingCopy()
{
    QFETCH(bool, allPlaced);
    PlayWindow play;
    showFirstLevel(play, std::make_unique<ZennetField>(), true);
    const Zennets& board = *play.inside().shown()->at(0, 0);
    if (allPlaced)
        finishLevel(play);
    play.yarvel->paintBuffer(play.yarvel->rect());

    const QRect bounds = board.getBounds();
    const QSize picture = play.yarvel->zennetImage[0].size();
    int step = 0;
    QBENCHMARK {
        // Spread over the board as the random places of the copies are.
        const double r1 = std::fmod(step * 0.381966, 1.0);
        const double r2 = std::fmod(step * 0.618034, 1.0);
        ++step;
        play.yarvel->paintBuffer(QRect(bounds.x() + int(r1 * (bounds.width() - picture.width())),
                                       bounds.y() + int(r2 * (bounds.height() - picture.height())),
                                       picture.width(), picture.height()));
    }
}

// Runs the benchmarks on an offscreen display of the size given with --display.
int main(int argc, char* argv[])
{
    QSize display(1920, 1080);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--display" && i + 1 < argc) {
            const auto match = QRegularExpression("^(\\d+)x(\\d+)$").match(QString::fromLocal8Bit(argv[++i]));
            if (!match.hasMatch()) {
                std::fprintf(stderr, "bench_painting: --display takes WIDTHxHEIGHT\n");
                return 2;
            }
            display = QSize(match.captured(1).toInt(), match.captured(2).toInt());
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("display.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QStringLiteral(R"({"screens":[{"name":"main","x":0,"y":0,"width":%1,"height":%2,)"
                              R"("logicalDpi":96,"logicalBpi":96,"dpr":1}]})")
                   .arg(display.width())
                   .arg(display.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(count, args.data());
    BenchPainting bench;
    return QTest::qExec(&bench, count, args.data());
}

#include "bench_painting.moc"
