#pragma once

#include "comparepage.h"
#include "datadifference.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class Kestal;
struct DataFileSections;

// Gives the compare page its copies: the unit's (once read whole), the
// computer's, the automatic backups and data files the user picks. It
// compares again whenever a chosen copy changes, while the page is on screen.
// Only the computer copy is ever changed here, and only through apply().
class CompareFeed : public QObject {
    Q_OBJECT

public:
    using Side = ComparePage::Side;

    CompareFeed(ComparePage* page, Kestal* unit, Kestal* computer, QObject* parent = nullptr);
    ~CompareFeed() override;

    void setBackupFolder(const QString& folder) { m_backupFolder = folder; }
    // Lists the copies again and compares the chosen two.
    void refresh();
    // Brings the chosen differences into the computer copy through its session.
    void apply(const QList<DataDifference>& chosen);

signals:
    // A data file could not be read; the side keeps its copy.
    void fileUnreadable(const QString& path, const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<ComparePage::Source> sources() const;
    void choose(Side side, const QString& id);
    void chooseFile(Side side, const QString& path);
    void refreshWhenShown();
    // The copy a source id names; false, with the reason, when it cannot be had.
    bool load(const QString& id, DataFileSections& copy, QString* reason = nullptr) const;
    QString& chosen(Side side) { return side == Side::Left ? m_left : m_right; }
    bool computerChosen() const;

    ComparePage* m_page;
    Kestal* m_unit;
    Kestal* m_computer;
    QString m_backupFolder;
    QStringList m_files; // data files the user chose or dropped, as source ids
    QString m_left;
    QString m_right;
};
