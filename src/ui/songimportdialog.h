#pragma once

#include "librarysong.h"
#include "songimport.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;
class SongLibrary;

// The preview of a song import: the first rows as read, a field chooser over
// each column (guessed from the header, changeable), whether the first row is
// a header, the rows that will not be imported with their line and reason,
// and the songs already in the library, skipped unless the user keeps them.
class SongImportDialog : public QDialog {
    Q_OBJECT

public:
    SongImportDialog(const CsvTable& table, const SongLibrary& library, QWidget* parent = nullptr);

    // The songs to import as the dialog stands.
    QList<LibrarySong> songs() const;
    QComboBox* fieldChooser(int column) const { return m_choosers.value(column); }
    QCheckBox* headerBox() const { return m_headerBox; }
    QCheckBox* duplicatesBox() const { return m_duplicatesBox; }
    QListWidget* problemList() const { return m_problems; }

private:
    void buildPreview();
    void refresh();

    SongImport m_import;
    const SongLibrary& m_library;
    SongImport::Result m_result;
    QList<int> m_duplicateIndexes; // indexes into m_result.songs
    QTableWidget* m_preview;
    QList<QComboBox*> m_choosers;
    QCheckBox* m_headerBox;
    QCheckBox* m_duplicatesBox;
    QListWidget* m_problems;
    QLabel* m_summary;
};
