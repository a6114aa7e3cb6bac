/*
 * Runs Xvfb as a child process and learns its display from the server itself. start waits for the
 * process, then polls its standard output for up to ten seconds until the display number line
 * arrives. stop terminates gently, escalating to kill, and the destructor calls it.
 */
#include "xvfbserver.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace {
constexpr int StartLimitMs = 10000;
const QString Program = QStringLiteral("Xvfb");
} // namespace

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::isInstalled()
{
    return !QStandardPaths::findExecutable(Program).isEmpty();
}

bool XvfbServer::start(QString& error)
{
    // -displayfd: the server chooses a free display and writes its number
    // once it accepts connections.
    m_process.start(Program,
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_process.waitForStarted()) {
        error = QStringLiteral("Xvfb did not start: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(StartLimitMs);
    // Polls in 100 ms steps; the loop also ends early if the server exits before writing.
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
            error = QStringLiteral("Xvfb gave no display number: ")
                + QString::fromLocal8Bit(m_process.readAllStandardError());
            stop();
            return false;
        }
        m_process.waitForReadyRead(100);
    }
    // A line reading "99" becomes ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(m_process.readLine()).trimmed();
    return true;
}

void XvfbServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // The server gets five seconds to exit after terminate before it is killed, then two more to
    // finish.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    m_display.clear();
}
