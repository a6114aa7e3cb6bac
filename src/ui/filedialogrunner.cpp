#include "filedialogrunner.h"

#include <QFileDialog>

FileDialogRunner::Runner& FileDialogRunner::runner()
{
    static Runner installed;
    return installed;
}

QString FileDialogRunner::getOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                          const QString& filter)
{
    if (runner())
        return runner()(Kind::Open, caption, directory, filter);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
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
