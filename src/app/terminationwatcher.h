#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop when the process is asked to stop (SIGTERM at logout or
// from a service manager, SIGINT from a terminal), so that the window closes
// and saves as it does when the user closes it. The signal handler only writes
// a byte into a pipe; the quit happens on the GUI thread.
class TerminationWatcher : public QObject {
    Q_OBJECT

public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

private:
    void onSignalled();

    QSocketNotifier* m_notifier = nullptr;
};
