#pragma once

#include <QProcess>
#include <QString>

// A private X server for running the real program on the xcb platform where
// no display exists (CI, a headless machine): it picks a free display number
// itself and goes away with the object.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool isInstalled();
    // Starts the server and waits until it accepts clients.
    bool start(QString& error);
    void stop();
    // ":N" once started.
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};
