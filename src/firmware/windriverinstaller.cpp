/*
 * Finds the bundled STM32 DFU driver package by trying paths relative to the application folder.
 * On Windows, it also asks the configuration manager whether the DFU device is present and has a
 * driver, and installs the package by running pnputil elevated. Detection walks the present USB
 * device IDs, locates the first one matching the DFU vendor and product, then reads that node's
 * problem status. Installation waits for pnputil and turns its exit code, or a refused elevation,
 * into an InstallResult with a message. On other systems each call returns a fixed answer.
 */
#include "windriverinstaller.h"

#include "logcategories.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_WIN
// windows.h first: the other Windows headers rely on its declarations.
#include <windows.h>

#include <cfgmgr32.h>
#include <shellapi.h>

#include <vector>
#endif

namespace {

// The paths are tried in this order and the first that exists wins, so a package beside the
// executable is chosen over one in a folder further up.
const QStringList& packageCandidates()
{
    static const QStringList candidates = {
        QStringLiteral("/drivers/stm32_dfu/STM32Bootloader.inf"),
        QStringLiteral("/../drivers/stm32_dfu/STM32Bootloader.inf"),
        QStringLiteral("/../drivers/win/stm32_dfu/STM32Bootloader.inf"),
        QStringLiteral("/../../drivers/win/stm32_dfu/STM32Bootloader.inf"),
        QStringLiteral("/../../../drivers/win/stm32_dfu/STM32Bootloader.inf"),
    };
    return candidates;
}

} // namespace

QString WinDriverInstaller::driverPackagePath()
{
    const QString applicationFolder = QCoreApplication::applicationDirPath();
    QStringList looked;
    for (const QString& candidate : packageCandidates()) {
        const QString path = applicationFolder + candidate;
        if (QFileInfo::exists(path))
            return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        looked.append(QDir::toNativeSeparators(path));
    }
    // The tried paths are logged only when none exists; the empty result is what installDriver
    // turns into PackageMissing.
    qCWarning(catDriver) << "Bundled driver package not found, looked into" << looked;
    return QString();
}

// The Windows configuration manager and pnputil; nothing of it exists elsewhere.
#ifdef Q_OS_WIN

namespace {

// Limits the ID list to devices of the enumerator passed as the filter (USB) that are present now.
constexpr ULONG presentUsbDevices = CM_GETIDLIST_FILTER_ENUMERATOR | CM_GETIDLIST_FILTER_PRESENT;
constexpr ULONG failedInstallProblem = 28;
constexpr ULONG notConfiguredProblem = 1;
constexpr DWORD userDeclinedElevation = 1223;
constexpr DWORD rebootRequiredExitCode = 3010;
constexpr DWORD installerTimeoutMs = 120000;

// The first present USB device ID of the DFU device, or an empty text.
std::wstring findDfuDeviceId()
{
    // The size call gives the length of the ID list in wide characters, terminators included, so
    // the buffer can hold the whole list.
    ULONG length = 0;
    if (CM_Get_Device_ID_List_SizeW(&length, L"USB", presentUsbDevices) != CR_SUCCESS || length == 0)
        return {};
    std::vector<wchar_t> ids(length);
    if (CM_Get_Device_ID_ListW(L"USB", ids.data(), length, presentUsbDevices) != CR_SUCCESS)
        return {};
    const QString prefix = QStringLiteral("USB\\VID_0483&PID_DF11");
    // The list holds null-terminated IDs one after another and ends with an empty string, so the
    // walk stops on the first zero character.
    for (const wchar_t* id = ids.data(); *id; id += wcslen(id) + 1) {
        // The match is on the prefix only, because the ID goes on after the product number, and it
        // ignores case.
        if (QString::fromWCharArray(id).startsWith(prefix, Qt::CaseInsensitive))
            return id;
    }
    return {};
}

QString pnputilPath()
{
    const QString windowsFolder =
        QDir::fromNativeSeparators(qEnvironmentVariable("windir", QStringLiteral("C:/Windows")));
    // A 32-bit process on 64-bit Windows is redirected from System32. The sysnative alias reaches
    // the real pnputil, and System32 is used where that alias does not exist.
    const QString sysnative = windowsFolder + QStringLiteral("/sysnative/pnputil.exe");
    const QString tool =
        QFileInfo::exists(sysnative) ? sysnative : windowsFolder + QStringLiteral("/System32/pnputil.exe");
    return QDir::toNativeSeparators(tool);
}

} // namespace

bool WinDriverInstaller::isSupportedPlatform()
{
    return true;
}

// Returns NotPresent when there is no device or any lookup fails, and Ready when the node has no
// problem flag. Only the failed-install and not-configured problem codes give NoDriver; any other
// problem still counts as Ready.
WinDriverInstaller::DfuPresence WinDriverInstaller::dfuDeviceState()
{
    std::wstring deviceId = findDfuDeviceId();
    if (deviceId.empty())
        return NotPresent;
    DEVINST node = 0;
    const CONFIGRET located = CM_Locate_DevNodeW(&node, deviceId.data(), CM_LOCATE_DEVNODE_NORMAL);
    if (located != CR_SUCCESS) {
        qCDebug(catDriver) << "CM_Locate_DevNodeW failed for" << QString::fromStdWString(deviceId) << "result"
                           << located;
        return NotPresent;
    }
    ULONG status = 0;
    ULONG problem = 0;
    if (CM_Get_DevNode_Status(&status, &problem, node, 0) != CR_SUCCESS)
        return NotPresent;
    if (!(status & DN_HAS_PROBLEM))
        return Ready;
    if (problem == failedInstallProblem || problem == notConfiguredProblem) {
        qCDebug(catDriver) << "DFU device present without a driver, problem code" << problem;
        return NoDriver;
    }
    return Ready;
}

WinDriverInstaller::InstallResult WinDriverInstaller::installDriver(QString& errorMessage)
{
    const QString package = driverPackagePath();
    if (package.isEmpty()) {
        errorMessage = tr("The driver package was not found next to the application.");
        return PackageMissing;
    }
    const QString tool = pnputilPath();
    // The package path is quoted because the application folder may contain spaces.
    const QString arguments = QStringLiteral("/add-driver \"%1\" /install").arg(package);
    qCInfo(catDriver) << "Installing driver:" << tool << arguments;

    const std::wstring toolText = tool.toStdWString();
    const std::wstring argumentText = arguments.toStdWString();
    SHELLEXECUTEINFOW execution = {};
    execution.cbSize = sizeof(execution);
    // NOCLOSEPROCESS keeps the process handle for the wait below. The "runas" verb makes Windows
    // ask for elevation, and a refusal there is reported as Cancelled.
    execution.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    execution.lpVerb = L"runas";
    execution.lpFile = toolText.c_str();
    execution.lpParameters = argumentText.c_str();
    execution.nShow = SW_HIDE;
    if (!ShellExecuteExW(&execution)) {
        const DWORD error = GetLastError();
        if (error == userDeclinedElevation) {
            qCInfo(catDriver) << "Driver installation cancelled by the user";
            errorMessage = tr("Installation cancelled.");
            return Cancelled;
        }
        qCWarning(catDriver) << "ShellExecuteEx failed, error" << error;
        errorMessage = tr("Could not start the driver installer (error %1).").arg(error);
        return Failed;
    }

    // Waits at most two minutes. A timeout is reported as Failed, whatever pnputil later does.
    if (WaitForSingleObject(execution.hProcess, installerTimeoutMs) == WAIT_TIMEOUT) {
        qCWarning(catDriver) << "pnputil did not finish in time";
        CloseHandle(execution.hProcess);
        errorMessage = tr("The driver installer did not finish in time.");
        return Failed;
    }
    DWORD exitCode = 0;
    // When the exit code cannot be read, 0xFFFFFFFF makes the result Failed and appears in the
    // message.
    if (!GetExitCodeProcess(execution.hProcess, &exitCode))
        exitCode = 0xFFFFFFFF;
    CloseHandle(execution.hProcess);
    qCInfo(catDriver) << "pnputil exited with code" << exitCode;
    // Zero means installed, and the reboot-required code still counts as installed. Any other code
    // is reported with its number.
    if (exitCode == 0)
        return Installed;
    if (exitCode == rebootRequiredExitCode)
        return InstalledRebootRequired;
    errorMessage = tr("The driver installer reported the error %1.").arg(exitCode);
    return Failed;
}

#else

// Outside Windows, nothing is detected and installation always fails with an explanatory message.
bool WinDriverInstaller::isSupportedPlatform()
{
    return false;
}

WinDriverInstaller::DfuPresence WinDriverInstaller::dfuDeviceState()
{
    return NotPresent;
}

WinDriverInstaller::InstallResult WinDriverInstaller::installDriver(QString& errorMessage)
{
    errorMessage = tr("Installing the DFU driver is only needed, and only possible, on Windows.");
    return Failed;
}

#endif
