/*
 * Routes open and save file dialogs to a runner that tests install, or to QFileDialog when none is
 * set. The runner sits in a function-local static shared by all calls. It gets the kind, caption,
 * folder and filter, but not the parent or the side-bar places.
 */
#include "filedialogrunner.h"

#include <QFileDialog>

FileDialogRunner::Runner& FileDialogRunner::runner()
{
    static Runner installed;
    return installed;
}

QString FileDialogRunner::getOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                          const QString& filter, const QList<QUrl>& places)
{
    if (runner())
        return runner()(Kind::Open, caption, directory, filter);
    // Without extra places the static call is enough; places need a dialog object whose side bar
    // can be extended.
    if (places.isEmpty())
        return QFileDialog::getOpenFileName(parent, caption, directory, filter);
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setSidebarUrls(dialog.sidebarUrls() + places);
    // A cancelled dialog gives an empty path, as the static call does.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString FileDialogRunner::getSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                          const QString& filter)
{
    if (runner())
        return runner()(Kind::Save, caption, directory, filter);
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

void FileDialogRunner::setRunner(Runner runner)
{
    FileDialogRunner::runner() = std::move(runner);
}
