#pragma once

#include "windriverinstaller.h"

#include <QString>

#include <functional>

// The driver installer as the window calls it; tests replace the calls.
struct DriverInstallerCalls {
    std::function<bool()> isSupportedPlatform;
    std::function<QString()> driverPackagePath;
    std::function<WinDriverInstaller::InstallResult(QString& error)> installDriver;

    static DriverInstallerCalls system();
};
