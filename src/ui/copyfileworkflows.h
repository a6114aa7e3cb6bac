#pragma once

#include "askuser.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ConfigurationPage;
class Kestal;
class KestalData;
class QWidget;
struct setlist;

// The parts of a copy as the check lists name them.
namespace CopyParts {
inline const QString Setlists = QStringLiteral("Setlists");
inline const QString Pads = QStringLiteral("Pads");
inline const QString Config = QStringLiteral("Config");
} // namespace CopyParts

// Data files of the copy on screen: export of the parts the user picks,
// import into the computer copy (a step of its history), and a setlist as a
// PDF. Every dialog goes through the window's runners.
class CopyFileWorkflows : public QObject {
    Q_OBJECT

public:
    // `shown` gives the data set on screen; the configuration is exported as
    // its page shows it.
    CopyFileWorkflows(Kestal* computer, std::function<KestalData*()> shown, ConfigurationPage* configPage, AskUser ask,
                      RecordStep record, QWidget* dialogParent);

    // The folder the file dialogs open in, shared with the window's.
    void setDirectory(QString* directory) { m_directory = directory; }
    // Offered among the places of the import dialog: restoring a backup is an import.
    void setBackupFolder(const QString& folder) { m_backupFolder = folder; }

    // Asks for the parts, then writes them; true once the file is written.
    bool exportCopy();
    void importFile();
    void exportSetlistToPdf(int index);

signals:
    // The computer copy as it stands is all in a file now.
    void copySaved();

private:
    bool exportParts(bool setlists, bool pads, bool config);
    // The setlists chosen; nothing when an import's selection was closed or cancelled.
    std::optional<QList<setlist>> selectSetlists(const QList<setlist>& setlists, bool importMode);
    QList<bool> selectPdfColumns(const setlist& list);
    // Remembers the folder of a path the user chose.
    void keepFolder(const QString& path);

    Kestal* m_computer;
    std::function<KestalData*()> m_shown;
    ConfigurationPage* m_configPage;
    AskUser m_ask;
    RecordStep m_record;
    QWidget* m_dialogParent;
    QString* m_directory = nullptr;
    QString m_backupFolder;
    bool m_setlistsAppended = false; // the last setlist selection appended to the computer's setlists
};
