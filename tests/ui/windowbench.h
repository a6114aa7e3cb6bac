#pragma once

#include "checklistdialog.h"
#include "dialogrunner.h"
#include "filedialogrunner.h"
#include "filemanager.h"
#include "kestal.h"
#include "kestaldata.h"
#include "mainwindow.h"
#include "midimanager.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"
#include "testdata.h"
#include "testfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// What the window showed in a message box.
struct ShownBox {
    QString title;
    QString text;
};

// The key under which the setlist dialog is answered; other dialogs are
// answered by their window title.
inline const QString SetlistDialogKey = QStringLiteral("<setlist dialog>");

// A window whose device session talks to an in-process simulated unit. Every
// modal dialog and file dialog is answered here: message boxes with OK unless
// an answer for their title is set, other dialogs with Rejected unless an
// answer is set. Dialogs are read through their child widgets only.
class WindowBench {
public:
    using Answer = std::function<int(QDialog& dialog)>;

    SimulatedKestal device;
    SimulatedPortBackend* ports = nullptr;
    QTemporaryDir backups; // the window's backups folder
    std::unique_ptr<MainWindow> window;

    QList<ShownBox> boxes;
    QStringList dialogs;           // every dialog that was not a message box, by key
    QMap<QString, Answer> answers; // by key
    QStringList fileAnswers;       // taken in order; a dialog with none left is cancelled
    QStringList fileCaptions;      // every file dialog's caption

    WindowBench()
    {
        DialogRunner::setRunner([this](QDialog& dialog) { return answer(dialog); });
        FileDialogRunner::setRunner(
            [this](FileDialogRunner::Kind, const QString& caption, const QString&, const QString&) {
                fileCaptions.append(caption);
                return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
            });
        auto backend = std::make_unique<SimulatedPortBackend>(&device);
        ports = backend.get();
        window = std::make_unique<MainWindow>(std::move(backend));
        window->setBackupFolder(backups.path());
        session().midiManager()->setPollInterval(10);
        session().setPingInterval(100);
    }

    ~WindowBench()
    {
        window.reset();
        DialogRunner::setRunner({});
        FileDialogRunner::setRunner({});
    }

    WindowBench(const WindowBench&) = delete;
    WindowBench& operator=(const WindowBench&) = delete;

    void plug() { ports->setPortNames({QStringLiteral("Kestal Spare In")}, {QStringLiteral("Kestal Spare Out")}); }

    Kestal& session() const { return *window->deviceSession(); }
    // The backups the window saved, oldest first.
    QStringList backupFiles() const
    {
        return QDir(backups.path()).entryList({QStringLiteral("*.kcf")}, QDir::Files, QDir::Name);
    }
    Kestal& computer() const { return *window->computerSession(); }
    KestalData& computerData() const { return *computer().kestalData; }

    template <typename Widget>
    Widget* widget(const char* name) const
    {
        return window->findChild<Widget*>(QLatin1String(name));
    }
    void click(const char* buttonName) const { widget<QPushButton>(buttonName)->click(); }

    QStringList boxTitles() const
    {
        QStringList titles;
        for (const ShownBox& box : boxes)
            titles.append(box.title);
        return titles;
    }

private:
    static QString keyOf(QDialog& dialog)
    {
        if (dialog.findChild<QLineEdit*>() && dialog.findChild<QComboBox*>())
            return SetlistDialogKey;
        return dialog.windowTitle();
    }

    int answer(QDialog& dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            boxes.append({box->windowTitle(), box->text()});
            const Answer given = answers.value(box->windowTitle());
            return given ? given(dialog) : int(QMessageBox::Ok);
        }
        const QString key = keyOf(dialog);
        dialogs.append(key);
        const Answer given = answers.value(key);
        return given ? given(dialog) : int(QDialog::Rejected);
    }
};

// Dialog helpers: check boxes and buttons found by their text.

inline QCheckBox* checkBoxIn(const QDialog& dialog, const QString& text)
{
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        if (box->text() == text)
            return box;
    }
    return nullptr;
}

// Unchecks the named boxes and returns the given result.
inline WindowBench::Answer answerWith(int result, const QStringList& unchecked = {})
{
    return [result, unchecked](QDialog& dialog) {
        for (const QString& text : unchecked) {
            if (QCheckBox* box = checkBoxIn(dialog, text))
                box->setChecked(false);
        }
        return result;
    };
}

// Data in the form the data file gives it, to compare whole sets at once.
inline QJsonObject asJson(const QList<setlist>& setlists)
{
    return FileManager().formatSetlistToJSON(setlists);
}
inline QJsonObject asJson(const QList<pad>& pads)
{
    return FileManager().formatPadsToJSON(pads);
}
inline QJsonObject asJson(const ConfigParams& config)
{
    return FileManager().formatConfigToJSON(config);
}

inline QList<setlist> makeSetlists(const QString& prefix, int count, int trackCount = 2)
{
    QList<setlist> lists;
    for (int number = 1; number <= count; ++number) {
        const QString name = prefix + QString::number(number);
        lists.append(makeSetlist(number % 5, trackCount, name, name + QStringLiteral(" T%1"), 1));
    }
    return lists;
}

inline QStringList namesOf(const QList<setlist>& setlists)
{
    QStringList names;
    for (const setlist& list : setlists)
        names.append(list.name);
    return names;
}
