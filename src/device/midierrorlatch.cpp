/*
 * Every method holds m_lock except begin, which locks only inside take(); an error waits in one
 * slot that take() empties by swapping, and warnings already logged stay in a set until
 * forgetWarnings() clears it.
 */
#include "midierrorlatch.h"

#include "logcategories.h"

#include <QMutexLocker>

void MidiErrorLatch::reportError(const QString& text)
{
    QMutexLocker locker(&m_lock);
    // A later error replaces one that has not been taken yet.
    m_error = text;
}

void MidiErrorLatch::reportWarning(const QString& text)
{
    QMutexLocker locker(&m_lock);
    if (!m_warningsSaid.contains(text))
        qCWarning(catMidi).noquote() << "RtMidi:" << text;
    m_warningsSaid.insert(text);
}

void MidiErrorLatch::begin()
{
    const QString stray = take();
    if (!stray.isEmpty())
        qCCritical(catMidi).noquote() << "RtMidi error:" << stray;
}

QString MidiErrorLatch::take()
{
    QMutexLocker locker(&m_lock);
    QString taken;
    taken.swap(m_error);
    return taken;
}

void MidiErrorLatch::forgetWarnings()
{
    QMutexLocker locker(&m_lock);
    m_warningsSaid.clear();
}
