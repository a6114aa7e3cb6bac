#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The state folder of the stand-in programmer library: attaches and detaches
// the simulated DFU device, asks for faults and reads what the library did.
// Create it before the library is first used: it names its folder in
// FOLVAR_DFU_SIM_DIR for the whole process.
class StandInDevice {
public:
    StandInDevice();

    bool isValid() const { return folder.isValid(); }
    // Empties the folder: no device, no faults, no history.
    void reset();
    void attach(const QString& usbIndexes = QString());
    void detach();
    bool isAttached() const;
    void setFaults(const QString& keyValueLines);

    QStringList calls() const;
    QStringList downloadedFiles() const;
    QByteArray flashed(quint32 address) const;
    bool executed() const;

private:
    void writeFile(const QString& name, const QByteArray& bytes);
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};
