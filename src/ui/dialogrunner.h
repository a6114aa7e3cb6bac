#pragma once

#include <functional>

class QDialog;

// Every modal dialog and message box of the window runs through here. Tests
// install a runner that answers the dialog (sets its widgets, returns a result
// code) instead of starting a nested event loop.
class DialogRunner {
public:
    using Runner = std::function<int(QDialog& dialog)>;

    // Runs the dialog modally and returns its result code (QDialog::exec by default).
    static int exec(QDialog& dialog);
    // Replaces how dialogs run; an empty runner restores QDialog::exec.
    static void setRunner(Runner runner);

private:
    static Runner& runner();
};
