// The game's own assets: the six embedded pictures, the five tracks and the help page that the
// build writes next to the program (tests run with the build folder as working directory).

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// One chunk of a PNG file.
struct PngChunk {
    QByteArray type;
    QByteArray data;
};

// Splits a PNG file into its chunks; empty when the signature or a chunk length is wrong.
std::vector<PngChunk> pngChunks(const QByteArray& bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    std::vector<PngChunk> chunks;
    if (!bytes.startsWith(signature))
        return chunks;
    qsizetype at = signature.size();
    while (at + 12 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (at + 12 + qsizetype(length) > bytes.size())
            return {};
        chunks.push_back({ bytes.mid(at + 4, 4), bytes.mid(at + 8, length) });
        at += 12 + qsizetype(length);
    }
    return chunks;
}

// A PCM WAV file as read from its RIFF chunks.
struct Wav {
    QString error; // empty when the file was read
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 blockAlign = 0;
    quint16 bits = 0;
    std::vector<qint16> samples; // interleaved
};

Wav readWav(const QString& path)
{
    Wav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        wav.error = "cannot open " + path;
        return wav;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        wav.error = "not a RIFF WAVE file";
        return wav;
    }
    if (qFromLittleEndian<quint32>(bytes.constData() + 4) != quint32(bytes.size() - 8)) {
        wav.error = "the RIFF size does not match the file";
        return wav;
    }
    bool haveFormat = false, haveData = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char* body = bytes.constData() + at + 8;
        if (at + 8 + qsizetype(size) > bytes.size()) {
            wav.error = "chunk " + QString::fromLatin1(id) + " runs past the end";
            return wav;
        }
        if (id == "fmt " && size >= 16) {
            wav.format = qFromLittleEndian<quint16>(body);
            wav.channels = qFromLittleEndian<quint16>(body + 2);
            wav.rate = qFromLittleEndian<quint32>(body + 4);
            wav.blockAlign = qFromLittleEndian<quint16>(body + 12);
            wav.bits = qFromLittleEndian<quint16>(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                wav.error = "data before fmt";
                return wav;
            }
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = qFromLittleEndian<qint16>(body + 2 * i);
            haveData = true;
            if (size % std::max<quint16>(wav.blockAlign, 1) != 0)
                wav.error = "the data is not a whole number of frames";
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    if (!haveFormat || !haveData)
        wav.error = "missing fmt or data chunk";
    return wav;
}

QString helpText()
{
    QFile file("help/zennets.html");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestAssets : public QObject {
    Q_OBJECT

private slots:
    void pictureDecodes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("title") << "/com/mirvelo/zennets/title.png" << QSize(500, 400) << false;
        QTest::newRow("butterfly") << "/com/mirvelo/zennets/butterfly.png" << QSize(80, 80) << true;
        for (int i = 1; i <= 4; ++i)
            QTest::newRow(qPrintable(QString("zenno%1").arg(i)))
                << QString("/com/mirvelo/zennets/zenno%1.png").arg(i) << QSize(120, 120) << true;
    }

    // Every picture decodes from its resource path with its size; the title is opaque, the
    // others have an alpha channel with both transparent and opaque pixels.
    void pictureDecodes()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(bool, transparent);
        const QImage image(":" + path);
        QVERIFY2(!image.isNull(), qPrintable(path + " does not decode"));
        QCOMPARE(image.size(), size);
        QCOMPARE(image.hasAlphaChannel(), transparent);
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int clear = 0, opaque = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const int alpha = qAlpha(argb.pixel(x, y));
                clear += alpha == 0;
                opaque += alpha == 255;
            }
        if (transparent) {
            QVERIFY2(clear > 0, "no transparent pixel");
            QVERIFY2(opaque > argb.width() * argb.height() / 4, "the picture fills too little of its square");
        } else {
            QCOMPARE(opaque, argb.width() * argb.height());
        }
    }

    void pngKind_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("colourType"); // 3: palette, 6: RGBA
        QTest::newRow("title") << "/com/mirvelo/zennets/title.png" << 3;
        QTest::newRow("butterfly") << "/com/mirvelo/zennets/butterfly.png" << 6;
        for (int i = 1; i <= 4; ++i)
            QTest::newRow(qPrintable(QString("zenno%1").arg(i))) << QString("/com/mirvelo/zennets/zenno%1.png").arg(i) << 6;
    }

    // The PNG bytes themselves: 8 bits per sample, not interlaced, the stated colour type; a
    // palette picture has its palette and no transparency chunk.
    void pngKind()
    {
        QFETCH(QString, path);
        QFETCH(int, colourType);
        QFile file(":" + path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::vector<PngChunk> chunks = pngChunks(file.readAll());
        QVERIFY2(!chunks.empty(), "not a PNG file");
        const PngChunk& header = chunks.front();
        QCOMPARE(header.type, QByteArray("IHDR"));
        QCOMPARE(header.data.size(), 13);
        QCOMPARE(int(quint8(header.data[8])), 8);  // bit depth
        QCOMPARE(int(quint8(header.data[9])), colourType);
        QCOMPARE(int(quint8(header.data[12])), 0); // not interlaced
        QCOMPARE(chunks.back().type, QByteArray("IEND"));
        const auto has = [&](const char* type) {
            return std::any_of(chunks.begin(), chunks.end(), [&](const PngChunk& c) { return c.type == type; });
        };
        QVERIFY2(!has("tRNS"), "a transparency chunk");
        if (colourType == 3)
            QVERIFY2(has("PLTE"), "no palette");
    }

    void track_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("shortest");
        QTest::addColumn<double>("longest");
        for (int i = 1; i <= 4; ++i)
            QTest::newRow(qPrintable(QString("track%1").arg(i))) << QString("music/track%1.wav").arg(i) << 30.0 << 600.0;
        QTest::newRow("final") << "music/final.wav" << 1.0 << 10.0;
    }

    // Every track is a readable 16-bit PCM WAV of a sensible length; it is audible in every
    // second, never clips, and starts and ends near silence so that it loops without a click.
    void track()
    {
        QFETCH(QString, path);
        QFETCH(double, shortest);
        QFETCH(double, longest);
        const Wav wav = readWav(path);
        QVERIFY2(wav.error.isEmpty(), qPrintable(path + ": " + wav.error));
        QCOMPARE(wav.format, quint16(1)); // PCM
        QCOMPARE(wav.bits, quint16(16));
        QVERIFY(wav.channels == 1 || wav.channels == 2);
        QCOMPARE(wav.blockAlign, quint16(2 * wav.channels));
        QVERIFY(wav.rate >= 8000 && wav.rate <= 48000);

        const std::size_t frames = wav.samples.size() / wav.channels;
        const double seconds = double(frames) / wav.rate;
        QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString("%1 s").arg(seconds)));

        int peak = 0;
        for (qint16 sample : wav.samples)
            peak = std::max(peak, std::abs(int(sample)));
        QVERIFY2(peak >= 32768 / 10, qPrintable(QString("peak %1: too quiet").arg(peak)));
        QVERIFY2(peak < 32767, "the samples clip");

        const std::size_t second = std::size_t(wav.rate) * wav.channels;
        for (std::size_t start = 0; start + second <= wav.samples.size(); start += second) {
            int loudest = 0;
            for (std::size_t i = start; i < start + second; ++i)
                loudest = std::max(loudest, std::abs(int(wav.samples[i])));
            QVERIFY2(loudest > 32768 / 100, qPrintable(QString("silent around %1 s").arg(start / second)));
        }

        QVERIFY2(std::abs(int(wav.samples.front())) < 32768 / 100, "does not start near silence");
        QVERIFY2(std::abs(int(wav.samples.back())) < 32768 / 100, "does not end near silence");
    }

    void helpPageNames_data()
    {
        QTest::addColumn<QString>("words");
        for (const char* words : { "Zennet bed", "Zennet field", "Zennet glade", "Esc", "Alt+F4", "Backspace", "any key",
                                   "music" })
            QTest::newRow(words) << QString(words);
    }

    // The help page is there and names the three courses and the keys (in its text, tags aside).
    void helpPageNames()
    {
        QFETCH(QString, words);
        const QString html = helpText();
        QVERIFY2(!html.isEmpty(), "help/zennets.html is missing or empty");
        QString text = html;
        text.remove(QRegularExpression("<[^>]*>"));
        QVERIFY2(text.contains(words), qPrintable("the help page does not name " + words));
    }

    // Plain HTML and CSS that opens anywhere: no scripts, nothing fetched from elsewhere.
    void helpPageIsSelfContained()
    {
        const QString html = helpText();
        QVERIFY(html.startsWith("<!DOCTYPE html>", Qt::CaseInsensitive));
        QVERIFY(html.contains("</html>"));
        for (const char* forbidden : { "<script", "javascript:", "src=", "href=", "url(", "@import", "http:", "https:" })
            QVERIFY2(!html.contains(forbidden, Qt::CaseInsensitive), forbidden);
    }
};

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
