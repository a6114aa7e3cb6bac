#pragma once

#include "librarysong.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class LibrarySetlistModel;
class QAction;
class QMenu;
class LibrarySongFilter;
class LibrarySongModel;
class QUndoStack;
class SongLibrary;
struct LibrarySetlist;

namespace Ui {
class LibraryPage;
}

// The Library page: the song table with its search field, and the library's
// setlists beside it. It edits the library directly, each edit a step on the
// library's own undo stack. What needs the window (moving setlists to and
// from the computer copy, the import preview, the export file) it asks for
// through signals; it never sees a device session or the window's models.
class LibraryPage : public QWidget {
    Q_OBJECT

public:
    // Offered in combo_sendTarget before the computer copy's setlists.
    static inline const QString NewSetlistTarget = QStringLiteral("As a new setlist");

    explicit LibraryPage(SongLibrary* library, QWidget* parent = nullptr);
    ~LibraryPage() override;

    QUndoStack* undoStack() const { return m_undoStack; }
    qint64 currentSetlistId() const;
    // The song ids selected in the table, in the table's order.
    QList<qint64> selectedSongIds() const;

public slots:
    // The computer copy's setlists, which a library setlist may replace.
    void setComputerCopySetlists(const QStringList& names);
    void showMessage(const QString& text, bool warning = false);
    void selectSetlist(qint64 id);
    // Adds songs (an accepted import) as one step on the undo stack.
    void addSongs(const QList<LibrarySong>& songs, const QString& text);

signals:
    // Send the library setlist to the computer copy: into a new setlist when
    // `replacedIndex` is -1, otherwise in place of the setlist at that index.
    void sendToComputerCopyRequested(qint64 librarySetlistId, int replacedIndex);
    void addToLibraryRequested();
    void importSongsRequested();
    // Import the songs the clipboard holds as text.
    void pasteSongsRequested();
    // The songs to export: a setlist's when `librarySetlistId` is not 0.
    void exportSongsRequested(qint64 librarySetlistId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUpSongTable();
    // Every text column as wide as its longest text, so that none is cut.
    void fitSongColumns();
    void setUpSetlistPanel();
    void connectButtons();
    // Import: a file or the clipboard; export: all songs or the setlist's.
    void setUpFileMenus();
    QAction* addMenuAction(QMenu* menu, const QString& name, const QString& text, const std::function<void()>& action);
    void refreshSetlists();
    void refreshSetlistDetails();
    void refreshState();
    // Pushes an edit; its message when it failed.
    void pushEdit(const QString& text, std::function<bool()> forward, std::function<bool()> back);

    void newSong();
    void removeSelectedSongs();
    void addSelectedSongsToSetlist();
    void newSetlist();
    void removeCurrentSetlist();
    void changeSetlist(const LibrarySetlist& after, const QString& text);
    void changeOrder(qint64 setlistId, const QList<qint64>& songIds);
    void renameSetlist();
    void changeSetlistType(int type);
    void moveSelectedEntries(int step);
    void removeSelectedEntries();
    void editSong(const LibrarySong& before, const LibrarySong& after);
    void requestSend();

    Ui::LibraryPage* ui;
    SongLibrary* m_library;
    QUndoStack* m_undoStack;
    LibrarySongModel* m_songModel;
    LibrarySongFilter* m_songFilter;
    LibrarySetlistModel* m_setlistModel;
    QAction* m_exportSetlistAction = nullptr;
};
