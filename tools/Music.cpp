// The game's music, synthesised here: a few harmonics per note under attack/decay/release
// envelopes, played from scores written below. Every track is a whole number of bars, and every
// note, its release included, ends inside the last bar, so a track starts and ends in silence and
// loops without a click.

#include "Music.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace mirvelo::tools {
namespace {

constexpr int RATE = 22050;
constexpr double PI = std::numbers::pi;
constexpr double PEAK = 0.7;  // highest peak, of full scale: about -3 dBFS, far from clipping
constexpr double LOUDNESS = 0.158; // highest RMS level, of full scale (-16 dBFS): the tracks sound alike loud

// The sound of one kind of note.
struct Instrument {
    std::vector<double> partials; // amplitude of harmonic 1, 2, 3, ...
    double attack;                // s: raised-cosine rise from silence
    double decay;                 // s: time constant of the fall toward the sustain level
    double sustain;               // level held after the decay, 0..1
    double release;               // s: raised-cosine fall to silence after the note's end
    double damping;               // 1/s: extra decay of each harmonic above the first
    double vibrato;               // relative depth of a 5 Hz vibrato that fades in; 0 for none
};

const Instrument MUSIC_BOX { { 1.0, 0.12, 0.3, 0.04, 0.08 }, 0.004, 0.55, 0.0, 0.12, 4.0, 0.0 };
const Instrument HARP { { 1.0, 0.45, 0.25, 0.12, 0.06 }, 0.004, 0.7, 0.04, 0.12, 3.0, 0.0 };
const Instrument FLUTE { { 1.0, 0.28, 0.1, 0.04 }, 0.05, 0.9, 0.65, 0.12, 0.3, 0.004 };
const Instrument OCARINA { { 1.0, 0.1, 0.06 }, 0.06, 1.2, 0.7, 0.15, 0.0, 0.005 };
const Instrument MARIMBA { { 1.0, 0.04, 0.03, 0.22, 0.02 }, 0.003, 0.4, 0.0, 0.08, 7.0, 0.0 };
const Instrument PIANO { { 1.0, 0.4, 0.16, 0.08, 0.03 }, 0.005, 0.6, 0.12, 0.12, 2.5, 0.0 };
const Instrument PAD { { 1.0, 0.22, 0.08 }, 0.35, 1.5, 0.85, 0.4, 0.0, 0.002 };
const Instrument BASS { { 1.0, 0.5, 0.18, 0.05 }, 0.01, 0.5, 0.3, 0.1, 2.0, 0.0 };

// The samples of one piece, mixed in floating point.
class Mix {
public:
    explicit Mix(long samples)
        : data(std::size_t(samples), 0.0)
    {
    }

    long size() const { return long(data.size()); }

    // Adds one note: from sample start, held for length samples, then released.
    void note(long start, long length, int midi, double velocity, const Instrument& instrument)
    {
        const double frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        const long release = std::lround(instrument.release * RATE);
        const long total = length + release;
        if (start < 0 || length <= 0 || start + total > size())
            throw std::runtime_error("a note does not fit inside its piece");
        double norm = 0;
        for (double partial : instrument.partials)
            norm += partial;
        std::size_t audible = 0; // no harmonic near or above the Nyquist frequency
        while (audible < instrument.partials.size() && double(audible + 1) * frequency < 0.45 * RATE)
            ++audible;
        const double fall = std::exp(-1.0 / (instrument.decay * RATE)); // per sample
        const double dampStep = std::exp(-instrument.damping / RATE);
        double decayed = 1; // exp(-(t - attack) / decay) once the attack is over
        double damp = 1;    // exp(-damping t)
        double phase = 0;
        for (long i = 0; i < total; ++i) {
            const double t = double(i) / RATE;
            double level;
            if (t < instrument.attack) {
                level = 0.5 - 0.5 * std::cos(PI * t / instrument.attack);
            } else {
                level = instrument.sustain + (1 - instrument.sustain) * decayed;
                decayed *= fall;
            }
            if (i >= length)
                level *= 0.5 + 0.5 * std::cos(PI * double(i - length) / double(release));
            const double vibrato = instrument.vibrato > 0
                ? instrument.vibrato * std::min(1.0, t / 0.4) * std::sin(2 * PI * 5.0 * t)
                : 0.0;
            phase += 2 * PI * frequency * (1 + vibrato) / RATE;
            if (phase >= 2 * PI)
                phase -= 2 * PI;
            // Harmonic k + 1 is sin((k + 1) phase), damped by exp(-damping k t): both by recurrence.
            const double s1 = std::sin(phase);
            const double twiceCos = 2 * std::cos(phase);
            double previous = 0, current = s1, weight = 1, sample = 0;
            for (std::size_t k = 0; k < audible; ++k) {
                sample += instrument.partials[k] * weight * current;
                const double next = twiceCos * current - previous;
                previous = current;
                current = next;
                weight *= damp;
            }
            damp *= dampStep;
            data[std::size_t(start + i)] += velocity * level * sample / norm;
        }
    }

    // Scales to the common level (the RMS level, unless that would lift the peak too high) and
    // converts to 16-bit samples.
    std::vector<qint16> finish() const
    {
        double peak = 0, energy = 0;
        for (double sample : data) {
            peak = std::max(peak, std::abs(sample));
            energy += sample * sample;
        }
        if (peak <= 0)
            throw std::runtime_error("a silent piece");
        const double rms = std::sqrt(energy / double(data.size()));
        const double gain = std::min(PEAK / peak, LOUDNESS / rms);
        std::vector<qint16> samples(data.size());
        for (std::size_t i = 0; i < data.size(); ++i)
            samples[i] = qint16(std::lround(data[i] * gain * 32767));
        return samples;
    }

private:
    std::vector<double> data;
};

// One note or rest of a score: a MIDI note number (-1 for a rest) and a length in units.
struct Event {
    int midi;
    int units;
};

int pitchClass(const std::string& name, std::size_t& at)
{
    static const int natural[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    const char letter = name.at(at++);
    if (letter < 'A' || letter > 'G')
        throw std::runtime_error("bad note name " + name);
    int pc = natural[letter - 'A'];
    if (at < name.size() && name[at] == '#')
        ++pc, ++at;
    else if (at < name.size() && name[at] == 'b')
        --pc, ++at;
    return (pc + 12) % 12;
}

// Parses "E5:2 G5:2 r:4": note name with octave (C4 is middle C) or r, colon, length in units.
std::vector<Event> parseNotes(const char* score)
{
    std::vector<Event> events;
    for (const QString& token : QString::fromLatin1(score).split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(':');
        if (parts.size() != 2)
            throw std::runtime_error("bad score token " + token.toStdString());
        const std::string name = parts[0].toStdString();
        const int units = parts[1].toInt();
        if (name == "r") {
            events.push_back({ -1, units });
            continue;
        }
        std::size_t at = 0;
        const int pc = pitchClass(name, at);
        const int octave = std::stoi(name.substr(at));
        events.push_back({ 12 * (octave + 1) + pc, units });
    }
    return events;
}

struct Chord {
    int root;                    // pitch class
    std::vector<int> intervals;  // above the root, the root (0) included
    int start;                   // unit
    int units;
};

// Parses "C:8 Am:8 G7:4 Bb:4".
std::vector<Chord> parseChords(const char* chart)
{
    std::vector<Chord> chords;
    int start = 0;
    for (const QString& token : QString::fromLatin1(chart).split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(':');
        const std::string name = parts.value(0).toStdString();
        std::size_t at = 0;
        Chord chord { pitchClass(name, at), { 0, 4, 7 }, start, parts.value(1).toInt() };
        const std::string quality = name.substr(at);
        if (quality == "m")
            chord.intervals = { 0, 3, 7 };
        else if (quality == "7")
            chord.intervals = { 0, 4, 7, 10 };
        else if (!quality.empty())
            throw std::runtime_error("bad chord " + name);
        chords.push_back(chord);
        start += chord.units;
    }
    return chords;
}

// The lowest note of pitch class pc at or above low.
int tone(int pc, int low)
{
    return low + ((pc - low) % 12 + 12) % 12;
}

// The chord from its root at or above low upward, with the octave of the root on top.
std::vector<int> voicing(const Chord& chord, int low)
{
    const int root = tone(chord.root, low);
    std::vector<int> notes;
    for (int interval : chord.intervals)
        notes.push_back(root + interval);
    notes.push_back(root + 12);
    return notes;
}

struct Melody {
    const char* score;
    const Instrument* instrument;
    double velocity;
    double legato; // the share of its length that a note sounds before its release
    int transpose; // semitones
};

struct Song;
using Accompaniment = std::function<void(Mix&, const Song&, const Chord&)>;

struct Song {
    const char* name;
    int unitSamples;  // samples per unit of the scores
    int unitsPerBar;
    int bars;
    std::vector<Melody> melodies;
    const char* chords;
    Accompaniment accompany; // plays one chord (never the last one)
    const Instrument* strum; // the last chord, held to the end
    int strumLow;

    long at(int unit) const { return long(unit) * unitSamples; }
    long length(double units) const { return std::lround(units * unitSamples); }
};

// The last chord: bass and a slow strum held nearly to the end, so that every tail dies out
// inside the piece.
void finalChord(Mix& mix, const Song& song, const Chord& chord)
{
    const long start = song.at(chord.start);
    const long hold = song.at(chord.start + chord.units) - start - std::lround(0.32 * RATE);
    mix.note(start, hold, tone(chord.root, 40), 0.4, BASS);
    const std::vector<int> notes = voicing(chord, song.strumLow);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const long delay = std::lround(0.045 * RATE * double(i));
        mix.note(start + delay, hold - delay, notes[i], 0.22, *song.strum);
    }
}

std::vector<qint16> render(const Song& song)
{
    const int totalUnits = song.unitsPerBar * song.bars;
    Mix mix(song.at(totalUnits));
    for (const Melody& melody : song.melodies) {
        int unit = 0;
        for (const Event& event : parseNotes(melody.score)) {
            if (event.midi >= 0)
                mix.note(song.at(unit), song.length(event.units * melody.legato), event.midi + melody.transpose,
                         melody.velocity, *melody.instrument);
            unit += event.units;
        }
        if (unit != totalUnits)
            throw std::runtime_error(std::string(song.name) + ": a melody of " + std::to_string(unit) + " units, not "
                                     + std::to_string(totalUnits));
    }
    const std::vector<Chord> chords = parseChords(song.chords);
    if (chords.empty() || chords.back().start + chords.back().units != totalUnits)
        throw std::runtime_error(std::string(song.name) + ": the chords do not fill the piece");
    for (std::size_t i = 0; i + 1 < chords.size(); ++i)
        song.accompany(mix, song, chords[i]);
    finalChord(mix, song, chords.back());
    return mix.finish();
}

// Track 1, "Morning meadow": C major, 4/4, 100 beats a minute, 16 bars (38.4 s). A music box
// over a harp's broken chords, a soft pad and a bass.
Song morningMeadow()
{
    Song song;
    song.name = "track1";
    song.unitSamples = RATE * 60 / 100 / 2; // an eighth
    song.unitsPerBar = 8;
    song.bars = 16;
    song.melodies = {
        { "E5:2 G5:2 E5:2 C5:2  D5:2 B4:2 G4:4  A4:2 C5:2 E5:3 D5:1  C5:2 A4:2 F4:4 "
          "G4:2 C5:2 E5:2 G5:2  A5:3 G5:1 F5:2 A5:2  G5:2 F5:2 D5:2 B4:2  C5:6 r:2 "
          "A5:2 A5:2 G5:2 F5:2  E5:2 G5:2 C5:4  D5:2 F5:2 A5:3 G5:1  G5:4 D5:2 B4:2 "
          "C5:2 F5:2 A5:2 F5:2  E5:2 G5:2 C6:3 B5:1  A5:2 G5:2 F5:2 D5:2  C5:6 r:2",
          &MUSIC_BOX, 0.55, 0.95, 0 },
    };
    song.chords = "C:8 G:8 Am:8 F:8 C:8 F:8 G:8 C:8 F:8 C:8 Dm:8 G:8 F:8 C:8 G7:8 C:8";
    song.accompany = [](Mix& mix, const Song& s, const Chord& chord) {
        static const int pattern[] = { 0, 2, 3, 2, 1, 2, 3, 2 };
        const std::vector<int> notes = voicing(chord, 53);
        for (int u = 0; u < chord.units; ++u)
            mix.note(s.at(chord.start + u), s.length(2.5), notes[std::size_t(pattern[u % 8])], u % 4 == 0 ? 0.3 : 0.24, HARP);
        for (int u = 0; u < chord.units; u += 4)
            mix.note(s.at(chord.start + u), s.length(3.6), tone(chord.root + (u % 8 ? 7 : 0), 40), 0.42, BASS);
        for (std::size_t i = 1; i < 3; ++i)
            mix.note(s.at(chord.start), s.length(chord.units), notes[i] + 12, 0.06, PAD);
    };
    song.strum = &HARP;
    song.strumLow = 53;
    return song;
}

// Track 2, "Little waltz": F major, 3/4, 126 beats a minute, 24 bars (34.3 s). A flute over a
// soft piano's oom-pah-pah.
Song littleWaltz()
{
    Song song;
    song.name = "track2";
    song.unitSamples = RATE * 60 / 126 / 2;
    song.unitsPerBar = 6;
    song.bars = 24;
    const char* a = "A4:2 C5:2 F5:2  A5:4 G5:2  G5:2 E5:2 C5:2  E5:6  Bb4:2 C5:2 E5:2  G5:4 Bb5:2  A5:2 F5:2 C5:2  F5:6 ";
    const char* b = "D5:2 F5:2 Bb5:2  A5:4 F5:2  G5:2 E5:2 C5:2  F5:4 C5:2  D5:2 F5:2 D5:2  C5:4 A4:2  Bb4:2 C5:2 E5:2  F5:6 ";
    const char* end = "A4:2 C5:2 F5:2  A5:4 G5:2  G5:2 E5:2 C5:2  E5:6  Bb4:2 C5:2 E5:2  G5:4 Bb5:2  A5:2 F5:2 C5:2  F5:5 r:1";
    static const std::string score = std::string(a) + b + end;
    song.melodies = { { score.c_str(), &FLUTE, 0.5, 0.88, 0 } };
    song.chords = "F:6 F:6 C:6 C:6 C7:6 C7:6 F:6 F:6  Bb:6 F:6 C:6 F:6 Bb:6 F:6 C7:6 F:6 "
                  " F:6 F:6 C:6 C:6 C7:6 C7:6 F:6 F:6";
    song.accompany = [](Mix& mix, const Song& s, const Chord& chord) {
        const std::vector<int> notes = voicing(chord, 50);
        const bool second = (chord.start / s.unitsPerBar) % 2 == 1;
        mix.note(s.at(chord.start), s.length(1.8), tone(chord.root + (second ? 7 : 0), 38), 0.45, BASS);
        for (int u = 2; u < chord.units; u += 2)
            for (std::size_t i = 1; i < notes.size(); ++i)
                mix.note(s.at(chord.start + u), s.length(1.0), notes[i], 0.11, PIANO);
    };
    song.strum = &PIANO;
    song.strumLow = 50;
    return song;
}

// Track 3, "Rocking lullaby": G major, 6/8, 56 dotted beats a minute, 16 bars (34.3 s). An ocarina
// over a rocking harp and a pad.
Song rockingLullaby()
{
    Song song;
    song.name = "track3";
    song.unitSamples = RATE * 60 / 168; // an eighth
    song.unitsPerBar = 6;
    song.bars = 16;
    song.melodies = {
        { "D5:3 B4:2 D5:1  E5:3 B4:3  C5:2 E5:1 G5:2 E5:1  D5:6 "
          "B4:2 D5:1 G5:3  G5:2 F#5:1 E5:3  C5:2 E5:1 D5:2 A4:1  G4:6 "
          "E5:3 G5:2 E5:1  D5:3 B4:3  C5:2 A4:1 E5:3  D5:3 F#5:2 A5:1 "
          "G5:3 D5:2 B4:1  E5:2 G5:1 B4:3  C5:2 E5:1 A4:2 F#4:1  G4:4 r:2",
          &OCARINA, 0.5, 0.9, 0 },
    };
    song.chords = "G:6 Em:6 C:6 D:6 G:6 Em:6 Am:3 D:3 G:6 C:6 G:6 Am:6 D:6 G:6 Em:6 C:3 D:3 G:6";
    song.accompany = [](Mix& mix, const Song& s, const Chord& chord) {
        static const int pattern[] = { 0, 2, 3, 1, 3, 2 };
        const std::vector<int> notes = voicing(chord, 50);
        for (int u = 0; u < chord.units; ++u)
            mix.note(s.at(chord.start + u), s.length(2.0), notes[std::size_t(pattern[u % 6])], u % 3 == 0 ? 0.26 : 0.2, HARP);
        mix.note(s.at(chord.start), s.length(chord.units - 0.5), tone(chord.root, 40), 0.36, BASS);
        for (std::size_t i = 1; i < 3; ++i)
            mix.note(s.at(chord.start), s.length(chord.units), notes[i] + 12, 0.06, PAD);
    };
    song.strum = &HARP;
    song.strumLow = 50;
    return song;
}

// Track 4, "Bouncy garden": D major, 4/4, 105 beats a minute, 16 bars (36.6 s). A marimba with a
// music box an octave above, piano off-beats and a walking bass.
Song bouncyGarden()
{
    Song song;
    song.name = "track4";
    song.unitSamples = RATE * 60 / 105 / 2;
    song.unitsPerBar = 8;
    song.bars = 16;
    static const char* tune =
        "F#5:1 A5:1 F#5:1 D5:1 E5:2 F#5:2  D5:2 B4:2 F#4:4  G4:1 B4:1 D5:1 G5:1 F#5:2 E5:2  E5:4 C#5:2 A4:2 "
        "F#5:1 A5:1 F#5:1 D5:1 E5:2 F#5:2  B5:2 A5:2 F#5:4  G5:2 B5:2 A5:2 E5:2  D5:6 r:2 "
        "B5:2 A5:1 G5:1 D5:4  A5:2 F#5:1 E5:1 D5:4  B4:1 D5:1 G5:1 B5:1 A5:2 G5:2  E5:4 C#5:2 E5:2 "
        "F#5:2 D5:2 B4:4  G5:2 B5:2 D5:2 B4:2  A4:1 C#5:1 E5:1 A5:1 G5:2 E5:2  D5:6 r:2";
    song.melodies = {
        { tune, &MARIMBA, 0.6, 0.9, 0 },
        { tune, &MUSIC_BOX, 0.14, 0.9, 12 },
    };
    song.chords = "D:8 Bm:8 G:8 A:8 D:8 Bm:8 G:4 A:4 D:8 G:8 D:8 G:8 A:8 Bm:8 G:8 A7:8 D:8";
    song.accompany = [](Mix& mix, const Song& s, const Chord& chord) {
        const std::vector<int> notes = voicing(chord, 54);
        for (int u = 0; u < chord.units; u += 4) {
            mix.note(s.at(chord.start + u), s.length(3.5), tone(chord.root + (u % 8 ? 7 : 0), 38), 0.42, BASS);
            for (std::size_t i = 1; i < notes.size(); ++i)
                mix.note(s.at(chord.start + u + 2), s.length(0.8), notes[i], 0.1, PIANO);
        }
    };
    song.strum = &PIANO;
    song.strumLow = 54;
    return song;
}

// The final tune: a rising C major fanfare that ends on a held chord (3 s).
std::vector<qint16> finalTune()
{
    const long unit = RATE * 60 / 150 / 2; // an eighth at 150 beats a minute
    Mix mix(unit * 15);
    const std::vector<Event> tune = parseNotes("C5:1 E5:1 G5:1 C6:1 G5:1 C6:1 E6:6");
    long at = 0;
    for (const Event& event : tune) {
        mix.note(at, std::lround(event.units * unit * 0.9), event.midi, 0.55, MARIMBA);
        mix.note(at, std::lround(event.units * unit * 0.9), event.midi + 12, 0.18, MUSIC_BOX);
        at += event.units * unit;
    }
    mix.note(0, unit * 5, 48, 0.4, BASS);
    for (int midi : { 60, 64, 67 })
        mix.note(0, unit * 2, midi, 0.15, PIANO);
    mix.note(6 * unit, 6 * unit, 48, 0.45, BASS);
    int delay = 0;
    for (int midi : { 60, 64, 67, 72, 76 }) {
        mix.note(6 * unit + delay, 6 * unit - delay, midi, 0.2, HARP);
        mix.note(6 * unit, 6 * unit, midi, 0.05, PAD);
        delay += RATE / 40;
    }
    return mix.finish();
}

void writeWav(const QString& path, const std::vector<qint16>& samples)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataSize = quint32(samples.size() * 2);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataSize);
    out.writeRawData("WAVE", 4);
    out.writeRawData("fmt ", 4);
    out << quint32(16) << quint16(1) /* PCM */ << quint16(1) /* mono */ << quint32(RATE) << quint32(RATE * 2)
        << quint16(2) /* bytes per frame */ << quint16(16) /* bits per sample */;
    out.writeRawData("data", 4);
    out << dataSize;
    for (qint16 sample : samples)
        out << sample;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

void writeMusic(const QString& dir)
{
    // The pieces are independent: synthesise them side by side.
    const Song songs[] = { morningMeadow(), littleWaltz(), rockingLullaby(), bouncyGarden() };
    std::vector<std::future<std::vector<qint16>>> pieces;
    for (const Song& song : songs)
        pieces.push_back(std::async(std::launch::async, [&song] { return render(song); }));
    pieces.push_back(std::async(std::launch::async, finalTune));
    for (std::size_t i = 0; i < pieces.size(); ++i)
        writeWav(dir + "/" + (i < std::size(songs) ? songs[i].name : "final") + ".wav", pieces[i].get());
}

} // namespace mirvelo::tools
