/*
 * Narrows the song table to the ids that the library's search returns for the typed text. It
 * recomputes that id set when the text or the songs change, then re-runs the row filter. Sorting
 * is handed to the source model, so rows keep the source's order.
 */
#include "librarysongfilter.h"

#include "librarysongmodel.h"
#include "songlibrary.h"

LibrarySongFilter::LibrarySongFilter(SongLibrary* library, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_library(library)
{
    setDynamicSortFilter(true);
    // Connected before the table model resets, so that the ids match what it shows.
    connect(m_library, &SongLibrary::songsChanged, this, &LibrarySongFilter::refresh);
}

void LibrarySongFilter::setSearchText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    refresh();
}

void LibrarySongFilter::refresh()
{
    // Blank text yields an empty set and every row passes. Otherwise the search gets the text
    // untrimmed.
    const QList<qint64> found = m_text.trimmed().isEmpty() ? QList<qint64>() : m_library->search(m_text);
    m_found = QSet<qint64>(found.cbegin(), found.cend());
    // Only the row filter is re-run; nothing is re-sorted here.
    invalidateRowsFilter();
}

void LibrarySongFilter::sort(int column, Qt::SortOrder order)
{
    if (sourceModel())
        sourceModel()->sort(column, order);
}

bool LibrarySongFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_text.trimmed().isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    // The id is read from column 0 of the source row, so the set must hold ids, not rows.
    return m_found.contains(index.data(LibrarySongModel::IdRole).toLongLong());
}
