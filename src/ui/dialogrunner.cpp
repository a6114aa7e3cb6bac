/*
 * Keeps one runner in a function-local static that tests may set; exec hands each dialog to it
 * when set, else to QDialog::exec.
 */
#include "dialogrunner.h"

#include <QDialog>

DialogRunner::Runner& DialogRunner::runner()
{
    static Runner installed;
    return installed;
}

int DialogRunner::exec(QDialog& dialog)
{
    if (runner())
        return runner()(dialog);
    return dialog.exec();
}

void DialogRunner::setRunner(Runner runner)
{
    DialogRunner::runner() = std::move(runner);
}
