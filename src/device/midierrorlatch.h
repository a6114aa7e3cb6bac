#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

// What RtMidi reports through its error callback, possibly on its input
// thread, held for the call that caused it. An error reported while no call
// runs is logged when the next call begins, instead of being lost or blamed
// on that call. Warnings are logged at once, each text once until forgotten.
class MidiErrorLatch {
public:
    void reportError(const QString& text);
    void reportWarning(const QString& text);
    // Before a call.
    void begin();
    // After the call: the error it caused, or an empty text.
    QString take();
    // The situation changed (a port opened): warnings may be said again.
    void forgetWarnings();

private:
    QMutex m_lock;
    QString m_error;
    QSet<QString> m_warningsSaid;
};
