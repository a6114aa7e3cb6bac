#pragma once

#include <QSet>
#include <QSortFilterProxyModel>

class SongLibrary;

// The song table as the page shows it: sorted by any column, and narrowed
// as the user types to the songs whose name, artist or tags hold the text.
class LibrarySongFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit LibrarySongFilter(SongLibrary* library, QObject* parent = nullptr);

    void setSearchText(const QString& text);
    // The table model sorts itself, faster than a proxy can; rows keep its order here.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QString searchText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void refresh();

    SongLibrary* m_library;
    QString m_text;
    QSet<qint64> m_found;
};
