/*
 * Keeps a line and its details about the unit up to date. A connected unit is named and the
 * periodic look stops. Otherwise the diagnosis runs now and then again on the timer, and on each
 * connection, configuration or in-use signal. changed is emitted only when either text differs
 * from the last one shown.
 */
#include "unitlinewatch.h"

#include "kestal.h"
#include "kestaldata.h"
#include "kestaldoctor.h"
#include "midimanager.h"

#include <QTimer>

UnitLineWatch::UnitLineWatch(Kestal* session, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(UnitLookIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &UnitLineWatch::refresh);
    connect(session, &Kestal::connectionStatusChange, this, &UnitLineWatch::refresh);
    // The serial number and the firmware arrive with the configuration.
    connect(session, &Kestal::configurationChange, this, &UnitLineWatch::refresh);
    connect(session->midiManager(), &MidiManager::unitInUse, this, &UnitLineWatch::refresh);
    refresh();
}

void UnitLineWatch::setInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void UnitLineWatch::refresh()
{
    const KestalData& data = *m_session->kestalData;
    const QString unit = KestalDoctor::unitNamingLine(m_session->state, data.serialNumber, data.fwVersion);
    if (!unit.isEmpty()) {
        // A named unit needs no more looking, so the timer stays off until a later refresh finds
        // no unit again.
        m_timer->stop();
        show(unit, QString());
        return;
    }
    const MidiManager& manager = *m_session->midiManager();
    const KestalDoctor::Facts facts = KestalDoctor::gather(manager, m_session->state == Kestal::DFU);
    const QList<KestalDoctor::Finding> findings = KestalDoctor::diagnose(facts);
    // A non-empty in-use message takes the place of the diagnosed cause on the line, while the
    // details still list the findings and facts.
    const QString inUse = manager.unitInUseMessage();
    // What to do comes first in the details; what was seen follows.
    show(inUse.isEmpty() ? KestalDoctor::causeLine(findings) : inUse + QLatin1Char('.'),
         (KestalDoctor::findingLines(findings) + KestalDoctor::factLines(facts)).join(QLatin1Char('\n')));
    // The timer is started only when idle, so a refresh from a signal does not push back the next
    // periodic look.
    if (!m_timer->isActive())
        m_timer->start();
}

void UnitLineWatch::show(const QString& line, const QString& details)
{
    // Equal texts emit nothing, so repeated looks that find the same state send no signal.
    if (line == m_line && details == m_details)
        return;
    m_line = line;
    m_details = details;
    emit changed(line, details);
}
