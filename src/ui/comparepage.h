#pragma once

#include "datadifference.h"
#include "kestalcomparison.h"
#include "unitbackup.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class KestalData;
class QTreeWidgetItem;

namespace Ui {
class ComparePage;
}

// Two copies of a unit's data side by side. The window gives it the copies
// to choose from and, once chosen, the copies themselves; the page says what
// the user chose and which differences to bring into the computer copy.
class ComparePage : public QWidget {
    Q_OBJECT

public:
    using Side = KestalComparison::Side;
    // One copy the user can pick: the Kestal, the computer copy, a backup.
    struct Source {
        QString id;
        QString label;
    };

    explicit ComparePage(QWidget* parent = nullptr);
    ~ComparePage() override;

    // Backups as sources: "2 May 2026 20:00 · before a transfer", newest first.
    static QList<Source> backupSources(const QList<UnitBackup::Entry>& backups);

    void setSources(const QList<Source>& sources);
    // Shows the side's choice without reporting it back.
    void setChosen(Side side, const QString& id);
    // Shows a data file as the side's choice.
    void setChosenFile(Side side, const QString& path);
    // Compares the two copies and shows every difference, with the items
    // that are equal behind the filter.
    void setCopies(const KestalData& left, const KestalData& right);
    // Shows differences found elsewhere; without the copies, no equal items.
    void setDifferences(const QList<DataDifference>& differences);
    // Whether one side is the computer copy, so that differences can be applied.
    void setApplyAllowed(bool allowed);

    QList<DataDifference> differences() const { return m_differences; }
    QList<DataDifference> chosenDifferences() const;

signals:
    void sourceChosen(ComparePage::Side side, const QString& id);
    void fileChosen(ComparePage::Side side, const QString& path);
    void applyRequested(const QList<DataDifference>& chosen);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct EqualItem {
        DataDifference::Section section;
        QString location;
        QString left;
        QString right;
    };

    void chooseFile(Side side);
    void showComparison(const QList<DataDifference>& differences, const QList<EqualItem>& equal);
    QTreeWidgetItem* addDifference(QTreeWidgetItem* section, int index);
    void addEqual(QTreeWidgetItem* section, const EqualItem& item);
    void onItemChanged(QTreeWidgetItem* item);
    void applyFilter();
    void updateApply();
    static QList<EqualItem> equalItems(const KestalData& left, const KestalData& right,
                                       const QList<DataDifference>& differences);

    std::unique_ptr<Ui::ComparePage> ui;
    QList<DataDifference> m_differences;
    bool m_applyAllowed = false;
};

Q_DECLARE_METATYPE(ComparePage::Side)
