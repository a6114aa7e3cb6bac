#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Every open and save file dialog of the window goes through here, so that
// tests can answer with a path (or an empty text for a cancelled dialog).
class FileDialogRunner {
public:
    enum class Kind { Open, Save };
    using Runner =
        std::function<QString(Kind kind, const QString& caption, const QString& directory, const QString& filter)>;

    // `places` are added to the dialog's side bar of folders.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                   const QString& filter, const QList<QUrl>& places = {});
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                   const QString& filter);
    // Replaces the system's file dialogs; an empty runner restores them.
    static void setRunner(Runner runner);

private:
    static Runner& runner();
};
