/*
 * Builds the simulator's demo contents from fixed tables. demoPads walks the modes and uses the
 * marker table for MODE_ABLETON and MODE_REAPER and the transport table for the others. It turns
 * each table row into a pad through demoPad, which looks up each function name for that mode, and
 * then adds the MIDI-in triggers by position in the finished list. demoSetlists fills MaxSetlists
 * setlists with MaxTracksPerSetlist songs each. demoSong works out every field of a song from the
 * setlist number and entry index alone, so the output is the same on every run.
 */
#include "demounit.h"

#include "kestaldata.h"

#include <QStringList>

#include <array>

namespace {

// A pad's layout: function names of its mode's table, or "MIDI" for the
// custom MIDI command, which then sends `command`.
struct DemoPad {
    const char* name;
    std::array<const char*, 3> functions; // short, double, long
    // Used only by slots whose function is "MIDI"; rows with no such slot carry NoCommand.
    midiStatusMessage command;
};

// Lays the arguments out in midiStatusMessage's member order (number, channel, value, status, then
// 1), which differs from this function's parameter order; callers write status first.
constexpr midiStatusMessage message(qint32 status, qint32 number, qint32 value, qint32 channel)
{
    return midiStatusMessage {number, channel, value, status, 1};
}

constexpr midiStatusMessage NoCommand = defaultMidiStatusMessage();
// Each mode contributes one table of this many pads.
constexpr int PadsPerMode = PadCount / ModeCount;
// Colours are taken as the values 0 to GREY; demoPad cycles through them by list position.
constexpr int ColorCount = GREY + 1;

using DemoBanks = std::array<DemoPad, PadsPerMode>;

// Table for the modes that play by markers (MODE_ABLETON, MODE_REAPER); built once on first call,
// like the other static tables here.
const DemoBanks& markerModeBanks()
{
    static const DemoBanks banks = {{
        {"PLAY", {"PLAY MARKER (KESTAL)", "PLAY (SOFTWARE)", "STOP"}, NoCommand},
        {"RW", {"PREV MARKER (KESTAL)", "RESTART MARKER", "FAST-REWIND"}, NoCommand},
        {"FW", {"NEXT MARKER (KESTAL)", "NONE", "FAST-FORWARD"}, NoCommand},
        {"PAUSE", {"PAUSE", "STOP", "NONE"}, NoCommand},
        {"CLICK", {"MIDI", "NONE", "NONE"}, message(MidiStatusControlChange, 20, 127, 9)},
        {"LOOP", {"MIDI", "NONE", "STOP"}, message(MidiStatusNote, 36, 100, 0)},
        {"SW PLY", {"PLAY (SOFTWARE)", "NONE", "NONE"}, NoCommand},
        {"SW NXT", {"NEXT MARKER (SOFTWARE)", "PREV MARKER (SOFTWARE)", "NONE"}, NoCommand},
        {"VERSE", {"MIDI", "NONE", "NONE"}, message(MidiStatusProgramChange, 1, 0, 0)},
        {"CHORUS", {"MIDI", "NONE", "NONE"}, message(MidiStatusProgramChange, 2, 0, 0)},
        {"BRIDGE", {"MIDI", "NONE", "NONE"}, message(MidiStatusProgramChange, 3, 0, 0)},
        {"OUTRO", {"MIDI", "RESTART MARKER", "NONE"}, message(MidiStatusProgramChange, 4, 0, 0)},
        {"FX ON", {"MIDI", "NONE", "NONE"}, message(MidiStatusControlChange, 80, 127, 0)},
        {"FX OFF", {"MIDI", "NONE", "NONE"}, message(MidiStatusControlChange, 80, 0, 0)},
        {"TAP", {"MIDI", "NONE", "NONE"}, message(MidiStatusNote, 40, 127, 9)},
        {"STOP", {"STOP", "NONE", "NONE"}, NoCommand},
    }};
    return banks;
}

// Table for every other mode; its function names must match that mode's feature names, since
// demoPad looks each one up by its text.
const DemoBanks& transportModeBanks()
{
    static const DemoBanks banks = {{
        {"PLAY", {"PLAY", "NONE", "NONE"}, NoCommand},
        {"RW", {"PREV MARKER", "NONE", "FAST-REWIND"}, NoCommand},
        {"FW", {"NEXT MARKER", "NONE", "FAST-FORWARD"}, NoCommand},
        {"PAUSE", {"PAUSE", "NONE", "NONE"}, NoCommand},
        {"SELECT", {"SELECT MARKER", "NONE", "NONE"}, NoCommand},
        {"CLICK", {"MIDI", "NONE", "NONE"}, message(MidiStatusControlChange, 20, 127, 9)},
        {"REC", {"MIDI", "NONE", "NONE"}, message(MidiStatusNote, 95, 127, 0)},
        {"UNDO", {"MIDI", "NONE", "NONE"}, message(MidiStatusNote, 81, 127, 0)},
        {"VERSE", {"MIDI", "NONE", "NONE"}, message(MidiStatusProgramChange, 1, 0, 0)},
        {"CHORUS", {"MIDI", "NONE", "NONE"}, message(MidiStatusProgramChange, 2, 0, 0)},
        {"SOLO", {"MIDI", "NONE", "NONE"}, message(MidiStatusControlChange, 64, 127, 0)},
        {"REW", {"FAST-REWIND", "PREV MARKER", "NONE"}, NoCommand},
        {"FFW", {"FAST-FORWARD", "NEXT MARKER", "NONE"}, NoCommand},
        {"MARK", {"SELECT MARKER", "NONE", "NONE"}, NoCommand},
        {"TAP", {"MIDI", "NONE", "NONE"}, message(MidiStatusNote, 40, 127, 9)},
        {"END", {"PAUSE", "NONE", "NONE"}, NoCommand},
    }};
    return banks;
}

// Pads that a MIDI message from outside presses, by position in the pad list.
struct DemoTrigger {
    int position;
    midiStatusMessage trigger;
};

// Positions index the whole list built by demoPads, across all modes, so that list must hold more
// than 52 pads.
const std::array<DemoTrigger, 4> demoTriggers = {{
    {0, message(MidiStatusNote, 60, 127, 0)},
    {3, message(MidiStatusControlChange, 20, 127, 9)},
    {16, message(MidiStatusNote, 62, 127, 0)},
    {52, message(MidiStatusProgramChange, 5, 0, 2)},
}};

pad demoPad(KESTAL_MODE mode, const DemoPad& layout, int position)
{
    // The colour follows the pad's overall list position, not its row in the table: the pad at
    // position ColorCount + 1 gets colour 1 again.
    pad button = makeDefaultPad(QString::fromLatin1(layout.name), static_cast<COLORS>(position % ColorCount));
    // Pointers into the local pad let one loop fill the short, double and long function in table
    // order.
    std::array<qint32*, 3> functions = {&button.short_fct, &button.double_fct, &button.long_fct};
    for (std::size_t slot = 0; slot < functions.size(); ++slot) {
        const QString function = QString::fromLatin1(layout.functions[slot]);
        // A MIDI slot stores the custom-function id and copies the row's command into midiInNote
        // at the same slot index, so a row with MIDI in two slots stores the command twice.
        if (function == QLatin1String("MIDI")) {
            *functions[slot] = CustomMidiFunctionId;
            button.midiInNote[slot] = layout.command;
        } else {
            *functions[slot] = KestalData::findFeatureId(mode, function);
        }
    }
    return button;
}

// Song titles as they come on a band's sheet, 40 characters at most.
const QStringList& songTitles()
{
    // 24 titles; demoSong indexes them modulo the list size, so adding or removing a title changes
    // every generated name.
    static const QStringList titles = {
        QStringLiteral("Midnight Drive"),     QStringLiteral("Paper Boats"),
        QStringLiteral("Slow Burn - Intro"),  QStringLiteral("Home Again (Reprise)"),
        QStringLiteral("Don't Look Back"),    QStringLiteral("Rock & Roll Medley"),
        QStringLiteral("Blues in A"),         QStringLiteral("Song #9"),
        QStringLiteral("Coda / Outro"),       QStringLiteral("Northern Lights"),
        QStringLiteral("Fever [Extended]"),   QStringLiteral("Last Train"),
        QStringLiteral("Sugar & Salt"),       QStringLiteral("Harbour Lights"),
        QStringLiteral("Encore - Full Band"), QStringLiteral("Wildfire"),
        QStringLiteral("Counting Stars"),     QStringLiteral("Take It Easy"),
        QStringLiteral("Blue Hour"),          QStringLiteral("Open Road"),
        QStringLiteral("Stand By"),           QStringLiteral("Radio Waves"),
        QStringLiteral("City Rain"),          QStringLiteral("Golden Days"),
    };
    return titles;
}

const QStringList& setlistNames()
{
    // demoSetlists reads one name per setlist with at(), so this list needs at least MaxSetlists
    // entries.
    static const QStringList names = {
        QStringLiteral("Friday Gig"),   QStringLiteral("Festival 26"), QStringLiteral("Rehearsal"),
        QStringLiteral("Acoustic Set"), QStringLiteral("Wedding"),     QStringLiteral("Club Night"),
        QStringLiteral("Tour Leg 2"),   QStringLiteral("Jazz Brunch"), QStringLiteral("Encores"),
        QStringLiteral("Studio"),
    };
    return names;
}

// Every field is a fixed function of the setlist and entry numbers, so the same arguments always
// give the same song.
track demoSong(int setlistNumber, int entry)
{
    static const QStringList keys = {
        QStringLiteral("Am"), QStringLiteral("C"),  QStringLiteral("F#m"), QStringLiteral("Bb"),
        QStringLiteral("E"),  QStringLiteral("Dm"), QStringLiteral("G"),   QStringLiteral("C#m"),
    };
    const QStringList& titles = songTitles();
    // Setlists start five titles apart: setlist 1, entry 30 gives (30 + 5) % 24 = 11, "Last
    // Train".
    const int title = (entry + setlistNumber * 5) % titles.size();
    // Counts full passes through the titles by entry alone: entry 30 is in round 1 and is named
    // "Last Train 2". With the title index, this keeps names unique within a setlist.
    const int round = entry / titles.size();
    track song;
    song.name = round == 0 ? titles.at(title) : QStringLiteral("%1 %2").arg(titles.at(title)).arg(round + 1);
    // Tempo stays in 72..171; setlist 1, entry 30: (210 + 11) % 100 = 21, giving 93.
    song.bpm = QString::number(72 + (entry * 7 + setlistNumber * 11) % 100);
    // Length stays in 150..389; setlist 1, entry 30: (1110 + 13) % 240 = 163, giving 313.
    song.length = QString::number(150 + (entry * 37 + setlistNumber * 13) % 240);
    // Setlist 1, entry 30: (30 + 1) % 8 = 7, "C#m".
    song.key = keys.at((entry + setlistNumber) % keys.size());
    // Numbered from 1; the quint8 cast wraps for entry 255 and above.
    song.note = static_cast<quint8>(entry + 1);
    return song;
}

} // namespace

QList<pad> demoPads()
{
    QList<pad> pads;
    // The position handed to demoPad counts the pads of all earlier modes, so colours keep cycling
    // across mode boundaries.
    for (int mode = MODE_ABLETON; mode < ModeCount; ++mode) {
        const auto kestalMode = static_cast<KESTAL_MODE>(mode);
        const bool markerMode = kestalMode == MODE_ABLETON || kestalMode == MODE_REAPER;
        for (const DemoPad& layout : markerMode ? markerModeBanks() : transportModeBanks())
            pads.append(demoPad(kestalMode, layout, static_cast<int>(pads.size())));
    }
    // Triggers are set only after every pad exists, because their positions refer to the finished
    // list.
    for (const DemoTrigger& trigger : demoTriggers)
        pads[trigger.position].midiInTrig = trigger.trigger;
    return pads;
}

QList<setlist> demoSetlists()
{
    // Track lists and marker lists alike; no Logic setlist, which holds only
    // 20 entries, so that every setlist is full.
    static const QList<int> types = {MODE_ABLETON, MODE_PROTOOLS, MODE_REAPER, MODE_MIDI};
    QList<setlist> setlists;
    for (int number = 0; number < MaxSetlists; ++number) {
        setlist list;
        // Types cycle through the four listed: setlist 5 gets 5 % 4 = 1, MODE_PROTOOLS.
        list.type = types.at(number % types.size());
        list.name = setlistNames().at(number);
        for (int entry = 0; entry < MaxTracksPerSetlist; ++entry)
            list.tracks.append(demoSong(number, entry));
        setlists.append(list);
    }
    return setlists;
}
