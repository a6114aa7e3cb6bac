/*
 * Builds the per-mode tables of pad functions and the default pad layouts of a device image.
 * makeFeatureTable turns a list of names into an id-to-name map from a mode's first id,
 * modeFeatures keeps one map per mode, and the lookups and menu read from it. The constructor
 * empties the image, then fills defaultPads mode by mode, resolving each default function name to
 * its id through the same tables.
 */
#include "kestaldata.h"

namespace {

// Function names from a table's first id upward; an empty name marks an unused id.
const QStringList abletonOrReaperNames = {
    QStringLiteral("PLAY MARKER (KESTAL)"),
    QStringLiteral("PLAY (SOFTWARE)"),
    QStringLiteral("PAUSE"),
    QStringLiteral("STOP"),
    QStringLiteral("PREV MARKER (KESTAL)"),
    QStringLiteral("PREV MARKER (SOFTWARE)"),
    QStringLiteral("FAST-REWIND"),
    QString(),
    QStringLiteral("RESTART MARKER"),
    QStringLiteral("NEXT MARKER (KESTAL)"),
    QStringLiteral("NEXT MARKER (SOFTWARE)"),
    QStringLiteral("FAST-FORWARD"),
};

const QStringList transportNames = {
    QStringLiteral("SELECT MARKER"), QStringLiteral("PLAY"),         QStringLiteral("PAUSE"),
    QStringLiteral("PREV MARKER"),   QStringLiteral("FAST-REWIND"),  QString(),
    QStringLiteral("NEXT MARKER"),   QStringLiteral("FAST-FORWARD"),
};

// Every table starts with "NONE" and ends with the custom-MIDI function.
KestalData::FeatureTable makeFeatureTable(int firstId, const QStringList& names)
{
    KestalData::FeatureTable table;
    table.insert(NoneFunctionId, QStringLiteral("NONE"));
    // The offset advances over empty names, so a gap leaves its id unused: with first id 144, the
    // empty eighth name leaves 151 out of the Ableton table.
    for (int offset = 0; offset < names.size(); ++offset) {
        if (!names.at(offset).isEmpty())
            table.insert(firstId + offset, names.at(offset));
    }
    // Id 197 is above every mode's last id (195 for MIDI), so in id order the custom-MIDI entry
    // comes last and NONE, at 0, first.
    table.insert(CustomMidiFunctionId, CustomMidiFunctionName);
    return table;
}

// One pad of a default bank, with its functions given by name and resolved per mode when the bank
// is built.
struct DefaultPadLayout {
    const char* name;
    COLORS color;
    const char* shortFunction;
    const char* doubleFunction;
    const char* longFunction;
};

using DefaultBank = std::array<DefaultPadLayout, PadsPerBank>;

const DefaultBank& defaultBankOf(KESTAL_MODE mode)
{
    static const DefaultBank abletonOrReaper = {{
        {"PLAY", GREEN, "PLAY MARKER (KESTAL)", "NONE", "NONE"},
        {"RW", WHITE, "PREV MARKER (KESTAL)", "RESTART MARKER", "FAST-REWIND"},
        {"FW", WHITE, "NEXT MARKER (KESTAL)", "NONE", "FAST-FORWARD"},
        {"PAUSE", RED, "PAUSE", "STOP", "NONE"},
    }};
    static const DefaultBank protoolsOrMidi = {{
        {"PLAY", GREEN, "PLAY", "NONE", "NONE"},
        {"RW", WHITE, "PREV MARKER", "NONE", "FAST-REWIND"},
        {"FW", WHITE, "NEXT MARKER", "NONE", "FAST-FORWARD"},
        {"PAUSE", RED, "PAUSE", "NONE", "NONE"},
    }};
    // On Logic units the pad labelled "NEXT" steps back and "PREV" steps forward.
    static const DefaultBank logic = {{
        {"PLAY", GREEN, "PLAY", "NONE", "NONE"},
        {"NEXT", WHITE, "PREV MARKER", "NONE", "FAST-REWIND"},
        {"PREV", WHITE, "NEXT MARKER", "NONE", "FAST-FORWARD"},
        {"PAUSE", RED, "PAUSE", "NONE", "NONE"},
    }};
    switch (mode) {
    case MODE_ABLETON:
    case MODE_REAPER:
        return abletonOrReaper;
    case MODE_LOGIC:
        return logic;
    default:
        // Pro Tools, MIDI and any other mode value share this layout.
        return protoolsOrMidi;
    }
}

} // namespace

KestalData::KestalData(QObject* parent)
    : QObject(parent)
{
    clearData();
    // Each mode adds one named bank, then three filler banks, in mode order, so defaultPads holds
    // four banks per mode.
    for (int mode = MODE_ABLETON; mode < ModeCount; ++mode) {
        addDefaultBank(static_cast<KESTAL_MODE>(mode));
        addDefaultPadToBank();
    }
}

void KestalData::clearData()
{
    config = ConfigParams();
    fwVersion = 0;
    hwVersion = 0;
    serialNumber = 0;
    dateCode = 0;
    setlists.clear();
    pads.clear();
    testCounters.fill(0);
    testMidiIn = 0;
}

const QMap<KESTAL_MODE, KestalData::FeatureTable>& KestalData::modeFeatures()
{
    static const QMap<KESTAL_MODE, FeatureTable> tables = {
        {MODE_ABLETON, makeFeatureTable(144, abletonOrReaperNames)},
        {MODE_PROTOOLS, makeFeatureTable(157, transportNames)},
        {MODE_LOGIC, makeFeatureTable(166, transportNames)},
        {MODE_REAPER, makeFeatureTable(175, abletonOrReaperNames)},
        {MODE_MIDI, makeFeatureTable(188, transportNames)},
    };
    return tables;
}

QString KestalData::findFeatureName(KESTAL_MODE mode, int id)
{
    const auto table = modeFeatures().constFind(mode);
    // Reached only for UNKNOWN_MODE or a value outside the enum.
    if (table == modeFeatures().constEnd())
        return QStringLiteral("Unknown Mode");
    // QMap::value gives an empty string for an id the table lacks, which the pad model shows as an
    // unknown function.
    return table->value(id);
}

int KestalData::findFeatureId(KESTAL_MODE mode, QString name)
{
    // So a cell text holding the custom-MIDI name followed by its message still resolves to 197.
    if (name.contains(CustomMidiFunctionName))
        name = CustomMidiFunctionName;
    const auto table = modeFeatures().constFind(mode);
    if (table == modeFeatures().constEnd())
        return -1;
    for (auto entry = table->constBegin(); entry != table->constEnd(); ++entry) {
        if (entry.value() == name)
            return entry.key();
    }
    return -1;
}

QStringList KestalData::featureMenu(KESTAL_MODE mode)
{
    // A mode without a table yields an empty menu.
    return modeFeatures().value(mode).values();
}

void KestalData::addDefaultBank(KESTAL_MODE mode)
{
    for (const DefaultPadLayout& layout : defaultBankOf(mode)) {
        pad named = makeDefaultPad(QString::fromLatin1(layout.name), layout.color);
        // A name missing from this mode's table resolves to -1, so each default name must be
        // spelled as in the table; "NONE" resolves to 0.
        named.short_fct = findFeatureId(mode, QString::fromLatin1(layout.shortFunction));
        named.double_fct = findFeatureId(mode, QString::fromLatin1(layout.doubleFunction));
        named.long_fct = findFeatureId(mode, QString::fromLatin1(layout.longFunction));
        defaultPads.append(named);
    }
}

void KestalData::addDefaultPadToBank()
{
    static const std::array<COLORS, PadsPerBank> fillerColors = {GREEN, WHITE, WHITE, RED};
    for (int bank = 0; bank < 3; ++bank) {
        for (COLORS color : fillerColors)
            defaultPads.append(makeDefaultPad(QStringLiteral("-"), color));
    }
}
