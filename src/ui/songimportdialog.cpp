/*
 * Shows a CSV table as an import preview and lets the user map its columns to song fields before
 * importing. The dialog keeps its own SongImport built from the table. The header box and the
 * column choosers change it, buildPreview rebuilds the table and choosers from it, and refresh
 * recomputes the import result, the problem list and the summary. songs() reads the latest result
 * and leaves out library duplicates unless the duplicates box is checked.
 */
#include "songimportdialog.h"

#include "songlibrary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Enough rows to recognise the columns; the whole file is checked all the same.
constexpr int PreviewRows = 12;
} // namespace

SongImportDialog::SongImportDialog(const CsvTable& table, const SongLibrary& library, QWidget* parent)
    : QDialog(parent)
    , m_import(table)
    , m_library(library)
    , m_preview(new QTableWidget(this))
    , m_headerBox(new QCheckBox(QStringLiteral("The first row names the columns"), this))
    , m_duplicatesBox(new QCheckBox(QStringLiteral("Import songs already in the library too"), this))
    , m_problems(new QListWidget(this))
    , m_summary(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Import songs"));
    resize(720, 520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose the field each column fills:"), this));
    layout->addWidget(m_preview, 3);
    layout->addWidget(m_headerBox);
    layout->addWidget(m_summary);
    layout->addWidget(m_problems, 2);
    layout->addWidget(m_duplicatesBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The box starts from the import's own header setting. Toggling it changes which record is the
    // first data row, so the whole preview, choosers included, is built again.
    m_headerBox->setChecked(m_import.hasHeader());
    connect(m_headerBox, &QCheckBox::toggled, this, [this](bool header) {
        m_import.setHasHeader(header);
        buildPreview();
    });
    // The duplicates box only changes which songs count, so refresh is enough.
    connect(m_duplicatesBox, &QCheckBox::toggled, this, &SongImportDialog::refresh);
    buildPreview();
}

void SongImportDialog::buildPreview()
{
    const QList<CsvRecord>& records = m_import.table().records;
    const int first = m_import.hasHeader() ? 1 : 0;
    // Example: 30 records with a header give min(29, 12) = 12 preview rows. An empty table with
    // the header box on gives -1, which the max below clamps to 0.
    const int rows = int(std::min<qsizetype>(records.size() - first, PreviewRows));
    m_preview->clear();
    m_preview->setColumnCount(m_import.columnCount());
    // Row 0 holds the choosers, so data rows start at row 1.
    m_preview->setRowCount(1 + std::max(rows, 0));
    m_preview->setHorizontalHeaderLabels(m_import.columnTitles());
    m_preview->verticalHeader()->hide();
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list is rebuilt in column order, so m_choosers.at(column) belongs to that column.
    m_choosers.clear();
    for (int column = 0; column < m_import.columnCount(); ++column) {
        auto* chooser = new QComboBox(m_preview);
        for (const SongField field : SongImport::allFields())
            chooser->addItem(SongImport::fieldName(field), int(field));
        // The chooser opens on the field that the import currently maps this column to.
        chooser->setCurrentIndex(chooser->findData(int(m_import.mapping().value(column))));
        connect(chooser, &QComboBox::currentIndexChanged, this, [this, chooser, column] {
            m_import.setField(column, SongField(chooser->currentData().toInt()));
            // A field comes from one column: another column that had it now gives nothing.
            for (int other = 0; other < m_choosers.size(); ++other) {
                // Blocking signals while the choosers are resynced stops each setCurrentIndex from
                // re-entering this handler and calling setField again.
                const QSignalBlocker blocker(m_choosers.at(other));
                m_choosers.at(other)->setCurrentIndex(
                    m_choosers.at(other)->findData(int(m_import.mapping().value(other))));
            }
            refresh();
        });
        m_preview->setCellWidget(0, column, chooser);
        m_choosers.append(chooser);
    }
    for (int row = 0; row < rows; ++row) {
        const QStringList& fields = records.at(first + row).fields;
        // Records shorter than the column count leave their remaining cells empty; longer ones are
        // cut to the columns.
        for (int column = 0; column < fields.size() && column < m_import.columnCount(); ++column)
            m_preview->setItem(row + 1, column, new QTableWidgetItem(fields.at(column)));
    }
    refresh();
}

void SongImportDialog::refresh()
{
    // Everything is recomputed from scratch, so the problem list and the duplicate indexes match
    // the mapping and the header choice as they stand.
    m_result = m_import.result();
    m_duplicateIndexes.clear();
    m_problems->clear();
    for (const RejectedRow& row : m_result.rejected)
        m_problems->addItem(QStringLiteral("Line %1: %2").arg(row.line).arg(row.reason));
    // Duplicates are looked up only among the songs that passed; each one's line comes from the
    // result's lines at the same index.
    for (const SongLibrary::Duplicate& duplicate : m_library.duplicatesIn(m_result.songs)) {
        m_duplicateIndexes.append(duplicate.index);
        const LibrarySong& song = m_result.songs.at(duplicate.index);
        m_problems->addItem(QStringLiteral("Line %1: \"%2\" by \"%3\" is in the library already")
                                .arg(m_result.lines.value(duplicate.index))
                                .arg(song.name, song.artist));
    }
    // With no duplicates there is nothing for the box to decide, so it is disabled.
    m_duplicatesBox->setEnabled(!m_duplicateIndexes.isEmpty());
    // The first count comes from songs(), so it already reflects the duplicates choice.
    m_summary->setText(QStringLiteral("%1 song(s) to import; %2 row(s) not imported, %3 already in the library.")
                           .arg(songs().size())
                           .arg(m_result.rejected.size())
                           .arg(m_duplicateIndexes.size()));
}

QList<LibrarySong> SongImportDialog::songs() const
{
    // When the box is checked, every song of the result is returned. Otherwise each index listed
    // in m_duplicateIndexes is skipped: 5 songs with duplicates at 1 and 3 give songs 0, 2 and 4.
    if (m_duplicatesBox->isChecked())
        return m_result.songs;
    QList<LibrarySong> kept;
    for (qsizetype index = 0; index < m_result.songs.size(); ++index) {
        if (!m_duplicateIndexes.contains(int(index)))
            kept.append(m_result.songs.at(index));
    }
    return kept;
}
