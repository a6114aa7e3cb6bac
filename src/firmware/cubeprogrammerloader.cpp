/*
 * Loads the vendor's programming library on first demand and binds its exports by name at run
 * time, with one platform block for Windows and one for the rest. loadLib opens the library under
 * loadMutex and keeps the handle; while opening fails it stores the error code and reason and
 * tries again on each later call. Each wrapper in CubeProgrammerApi keeps a static ExportSlot that
 * resolve fills once, only after the library has loaded. The folder searched is the first of
 * librarySearchFolders beside the executable that holds the library file.
 */
#include "cubeprogrammerloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <mutex>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Guards the handle and the two error fields; openLibrary runs under it, so only one thread loads
// at a time.
std::mutex loadMutex;
void* libraryHandle = nullptr;
unsigned long lastLoadError = 0;
QString lastFailureReason;

// Everything that differs between Windows and the rest lives in this block.
#ifdef Q_OS_WIN

constexpr DWORD librarySearchFlags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS; // 0x1100

QString windowsErrorText(DWORD code)
{
    char buffer[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, sizeof(buffer), nullptr);
    // FormatMessageA returns 0 on failure, which gives an empty text rather than stale buffer
    // bytes.
    return QString::fromLocal8Bit(buffer, static_cast<int>(length)).trimmed();
}

void* openLibrary()
{
    wchar_t executablePath[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, executablePath, MAX_PATH);
    // A length of MAX_PATH means the path was cut short, so it is refused like a failed call.
    if (length == 0 || length >= MAX_PATH) {
        lastLoadError = GetLastError();
        lastFailureReason = QStringLiteral("Windows error %1").arg(lastLoadError);
        return nullptr;
    }
    std::wstring path(executablePath, length);
    // Keeps the executable's folder up to its last separator and appends the library's relative
    // path; on Windows the folder search and librarySearchFolders are not used for loading.
    path = path.substr(0, path.find_last_of(L"\\/")) + L"\\CubeProgrammer\\CubeProgrammer_API.dll";

    // Searching the DLL's own folder lets the library find the DLLs it depends on beside itself.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, librarySearchFlags);
    if (!module) {
        const DWORD code = GetLastError();
        lastLoadError = code;
        lastFailureReason = QStringLiteral("Windows error %1").arg(code);
        // Also written to stderr, with the path and the system's text for the code.
        std::fprintf(stderr, "[cubeprogrammer_dynload] LoadLibraryExW failed\n  path : %s\n  error: %lu - %s\n",
                     QString::fromStdWString(path).toUtf8().constData(), static_cast<unsigned long>(code),
                     windowsErrorText(code).toLocal8Bit().constData());
        std::fflush(stderr);
    }
    return module;
}

void* exportAddress(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

QString libraryName()
{
    return QStringLiteral("CubeProgrammer/CubeProgrammer_API.dll");
}

QString libraryFile()
{
    return QStringLiteral("CubeProgrammer_API.dll");
}

QStringList librarySearchFolders()
{
    return {QStringLiteral("CubeProgrammer")};
}

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

#else

QString libraryName()
{
    return QStringLiteral("CubeProgrammer/libCubeProgrammer_API.so");
}

QString libraryFile()
{
    return QStringLiteral("libCubeProgrammer_API.so");
}

// A package cannot ship the vendor's library, so an installed program also
// looks in a folder of its own that the user links to the vendor's.
QStringList librarySearchFolders()
{
    return {QStringLiteral("CubeProgrammer"), QStringLiteral(FOLVAR_INSTALLED_LIBRARY_FOLDER)};
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a QCoreApplication, applicationDirPath cannot be used, so the folder of the resolved
    // /proc/self/exe link is taken.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void* openLibrary()
{
    // Unlike Windows, this path comes from cubeprogrammer_dynload_folder, so
    // FOLVAR_CUBEPROGRAMMER_DIR applies.
    const QByteArray path = (cubeprogrammer_dynload_folder() + QLatin1Char('/') + libraryFile()).toUtf8();
    // RTLD_NOW resolves every symbol at load, so a library with missing dependencies fails here
    // rather than at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
    void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // dlerror clears its message once read, so it is read once and kept.
        const char* error = dlerror();
        lastLoadError = 1; // dlopen gives no error number
        lastFailureReason = QString::fromLocal8Bit(error ? error : "unknown error");
        std::fprintf(stderr, "[cubeprogrammer_dynload] dlopen failed\n  path : %s\n  error: %s\n", path.constData(),
                     error ? error : "unknown error");
        std::fflush(stderr);
    }
    return module;
}

void* exportAddress(void* library, const char* name)
{
    return dlsym(library, name);
}

#endif

// One resolved export: looked up once, after the library has loaded; a
// missing export is kept as null.
struct ExportSlot {
    std::once_flag once;
    void* address = nullptr;
};

// The library is loaded before the slot is touched, so a failed load leaves the slot unresolved
// and a later call can still bind it; a missing export stays null for good, since call_once does
// not run again.
template <typename Function>
Function resolve(ExportSlot& slot, const char* name)
{
    void* library = loadLib();
    if (!library)
        return nullptr;
    std::call_once(slot.once, [&slot, library, name] { slot.address = exportAddress(library, name); });
    return reinterpret_cast<Function>(slot.address);
}

} // namespace

void* loadLib()
{
    // Concurrent first calls line up here, so the library is opened once and later calls only
    // return the handle.
    const std::lock_guard<std::mutex> lock(loadMutex);
    if (!libraryHandle)
        libraryHandle = openLibrary();
    return libraryHandle;
}

bool cubeprogrammer_dynload_init()
{
    return loadLib() != nullptr;
}

unsigned long cubeprogrammer_dynload_last_error()
{
    const std::lock_guard<std::mutex> lock(loadMutex);
    return lastLoadError;
}

QString cubeprogrammer_dynload_failure_reason()
{
    const std::lock_guard<std::mutex> lock(loadMutex);
    return lastFailureReason;
}

QString cubeprogrammer_dynload_library_name()
{
    return libraryName();
}

QString cubeprogrammer_dynload_folder()
{
#ifndef Q_OS_WIN
    // Outside Windows a non-empty variable wins over the search beside the executable.
    const QString overrideFolder = qEnvironmentVariable("FOLVAR_CUBEPROGRAMMER_DIR");
    if (!overrideFolder.isEmpty())
        return overrideFolder;
#endif
    return cubeprogrammer_dynload_find_folder(executableFolder());
}

QString cubeprogrammer_dynload_find_folder(const QString& executableFolder)
{
    const QDir base(executableFolder);
    const QStringList folders = librarySearchFolders();
    for (const QString& folder : folders) {
        const QString path = QDir::cleanPath(base.filePath(folder));
        if (QFileInfo::exists(path + QLatin1Char('/') + libraryFile()))
            return path;
    }
    // With no folder holding the library, the first searched folder is returned so the caller
    // always gets a path, and loading from it then fails. Example: an executable in /opt/app/bin
    // with no library gives /opt/app/bin/CubeProgrammer; cleanPath folds a relative folder such as
    // ../lib into a plain path.
    return QDir::cleanPath(base.filePath(folders.first()));
}

namespace CubeProgrammerApi {

int getDfuDeviceList(dfuDeviceInfo** dfuList, int productId, int vendorId)
{
    // Each wrapper's static slot binds its export once for the process; -1 tells the caller the
    // library or export is missing.
    static ExportSlot slot;
    const auto function = resolve<GetDfuDeviceListFn>(slot, GetDfuDeviceListName);
    return function ? function(dfuList, productId, vendorId) : -1;
}

void deleteInterfaceList()
{
    static ExportSlot slot;
    // The void wrappers do nothing when the library or export is missing, with no sign to the
    // caller.
    if (const auto function = resolve<DeleteInterfaceListFn>(slot, DeleteInterfaceListName))
        function();
}

int connectDfuBootloader(char* usbIndex)
{
    static ExportSlot slot;
    const auto function = resolve<ConnectDfuBootloaderFn>(slot, ConnectDfuBootloaderName);
    return function ? function(usbIndex) : -1;
}

int massErase(char* memoryName)
{
    static ExportSlot slot;
    const auto function = resolve<MassEraseFn>(slot, MassEraseName);
    return function ? function(memoryName) : -1;
}

int downloadFile(const wchar_t* filePath, unsigned int address, unsigned int skipErase, unsigned int verify,
                 const wchar_t* binPath)
{
    static ExportSlot slot;
    const auto function = resolve<DownloadFileFn>(slot, DownloadFileName);
    return function ? function(filePath, address, skipErase, verify, binPath) : -1;
}

int execute(unsigned int address)
{
    static ExportSlot slot;
    const auto function = resolve<ExecuteFn>(slot, ExecuteName);
    return function ? function(address) : -1;
}

void disconnect()
{
    static ExportSlot slot;
    if (const auto function = resolve<DisconnectFn>(slot, DisconnectName))
        function();
}

void setLoadersPath(const char* path)
{
    static ExportSlot slot;
    if (const auto function = resolve<SetLoadersPathFn>(slot, SetLoadersPathName))
        function(path);
}

void setDisplayCallbacks(displayCallBacks callbacks)
{
    static ExportSlot slot;
    if (const auto function = resolve<SetDisplayCallbacksFn>(slot, SetDisplayCallbacksName))
        function(callbacks);
}

} // namespace CubeProgrammerApi
