/*
 * Binds the three calls to the WinDriverInstaller functions of the running system.
 */
#include "driverinstallercalls.h"

DriverInstallerCalls DriverInstallerCalls::system()
{
    return {&WinDriverInstaller::isSupportedPlatform, &WinDriverInstaller::driverPackagePath,
            &WinDriverInstaller::installDriver};
}
