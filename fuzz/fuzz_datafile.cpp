// Data files: arbitrary bytes imported as a ".kcf" file, section by section.
#include "filemanager.h"
#include "fuzzenvironment.h"

// Writes each input to the scratch file and hands that path to three importers in turn (setlists,
// pads and config), then to the matching formatters. Setlists and pads are checked against their
// limits only when their importer returns true, and the config import is not checked at all. The
// formatters run on whatever the lists and config hold afterwards, whether or not the import
// succeeded.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startQuietApplication();
    return 0;
}

namespace {

void checkSetlists(const QList<setlist>& setlists)
{
    for (const setlist& list : setlists) {
        FUZZ_CHECK(!list.name.isEmpty() && list.name.size() <= MaxSetlistNameLength);
        for (const track& entry : list.tracks) {
            FUZZ_CHECK(entry.name.size() <= MaxTrackNameLength);
            FUZZ_CHECK(entry.bpm.size() <= MaxBpmLength);
            FUZZ_CHECK(entry.key.size() <= MaxKeyLength);
            FUZZ_CHECK(entry.length.size() <= MaxLengthDigits);
        }
    }
}

bool withinMidiData(const midiStatusMessage& message)
{
    // Accepts -127 to 127 only: 127 passes, while 128 and -128 both fail.
    const auto fits = [](qint32 value) { return value > -128 && value < 128; };
    return fits(message.note) && fits(message.value) && fits(message.channel) && fits(message.cc)
        && fits(message.active);
}

void checkPads(const QList<pad>& pads)
{
    for (const pad& imported : pads) {
        FUZZ_CHECK(withinMidiData(imported.midiInTrig));
        for (const midiStatusMessage& message : imported.midiInNote)
            FUZZ_CHECK(withinMidiData(message));
        // Each of the three function codes must lie between -255 and 255.
        for (const int function : {imported.short_fct, imported.double_fct, imported.long_fct})
            FUZZ_CHECK(function > -256 && function < 256);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeScratchFile(inputBytes(data, size));
    FileManager files;

    QList<setlist> setlists;
    if (files.importSetlistInJSON(path, setlists))
        checkSetlists(setlists);
    QList<pad> pads;
    if (files.importPadsInJSON(path, pads))
        checkPads(pads);
    ConfigParams config;
    // Its return value is ignored, so only a crash or a sanitizer finding shows a problem here.
    files.importConfigInJSON(path, config);

    // What was read can be written again.
    files.formatSetlistToJSON(setlists);
    files.formatPadsToJSON(pads);
    files.formatConfigToJSON(config);
    return 0;
}
