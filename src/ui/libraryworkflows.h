#pragma once

#include "askuser.h"

#include <QObject>
#include <QString>

#include <functional>

class Kestal;
class LibraryPage;
class QWidget;
class SongLibrary;
struct CsvTable;
struct setlist;

// What the Library page asks of the window: setlists to and from the computer
// copy (and from the Kestal's copy or a data file), the import preview and the
// export file. Every dialog goes through the window's runners.
class LibraryWorkflows : public QObject {
    Q_OBJECT

public:
    LibraryWorkflows(SongLibrary* library, LibraryPage* page, Kestal* computerCopy, Kestal* unit, AskUser ask,
                     QWidget* dialogParent);

    // The folder the file dialogs open in, shared with the window's.
    void setDirectory(QString* directory) { m_directory = directory; }
    // The computer copy's history, so that a setlist sent can be undone there.
    void setStepRecorder(RecordStep record) { m_recordStep = std::move(record); }

    void sendToComputerCopy(qint64 librarySetlistId, int replacedIndex);
    void addToLibrary();
    void importSongs();
    // Imports the songs the clipboard holds as text, through the same preview.
    void pasteSongs();
    void exportSongs(qint64 librarySetlistId);

private:
    void showComputerCopySetlists();
    // Adds the unit setlists to the library; the number added.
    int addUnitSetlists(const QList<setlist>& setlists);
    QList<setlist> setlistsOfDataFile();
    // The preview of the read songs; the accepted ones go in as one step.
    // `source` names where they came from: a file name or "the clipboard".
    void previewImport(const CsvTable& table, const QString& source);
    QString askPath(bool save, const QString& caption, const QString& filter);

    SongLibrary* m_library;
    LibraryPage* m_page;
    Kestal* m_computerCopy;
    Kestal* m_unit;
    AskUser m_ask;
    QWidget* m_dialogParent;
    QString* m_directory = nullptr;
    RecordStep m_recordStep = [](const QString&, const std::function<void()>& change) { change(); };
};
