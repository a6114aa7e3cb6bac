#pragma once

#include <QCoreApplication>
#include <QString>

// Asks Windows whether the DFU device (USB 0483:DF11) has a usable driver and
// installs the bundled driver package with pnputil. On other systems there is
// nothing to install: the device is never reported and installation fails.
class WinDriverInstaller {
    Q_DECLARE_TR_FUNCTIONS(WinDriverInstaller)

public:
    enum DfuPresence { NotPresent = 0, Ready = 1, NoDriver = 2 };
    enum InstallResult { Installed = 0, InstalledRebootRequired = 1, PackageMissing = 2, Cancelled = 3, Failed = 4 };

    static bool isSupportedPlatform();
    static DfuPresence dfuDeviceState();
    static QString driverPackagePath();
    static InstallResult installDriver(QString& errorMessage);
};
