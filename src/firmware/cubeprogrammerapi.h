#pragma once

// The operations of the chip vendor's programming library, as we use them.
// Shared by our loader and by the stand-in library of tools/, so that both
// sides agree on the records and the signatures. Plain C++: no Qt here.

#include <cstddef>

extern "C" {

// One DFU device of the list returned by getDfuDeviceList. Only the USB index
// is read; the rest of the record belongs to the library.
struct dfuDeviceInfo {
    char usbIndex[10]; // NUL-terminated when shorter than 10 characters
    char reserved[214];
};

// How the library reports back; called on the thread that runs the library call.
struct displayCallBacks {
    void (*initProgressBar)();
    void (*logMessage)(int messageType, const wchar_t* text);
    void (*loadBar)(int done, int total);
};

} // extern "C"

static_assert(sizeof(dfuDeviceInfo) == 224, "device records are 224 bytes apart");

namespace CubeProgrammerApi {

inline constexpr int DfuProductId = 0xDF11;
inline constexpr int DfuVendorId = 0x0483;

using GetDfuDeviceListFn = int (*)(dfuDeviceInfo** dfuList, int productId, int vendorId);
using DeleteInterfaceListFn = void (*)();
using ConnectDfuBootloaderFn = int (*)(char* usbIndex);
using MassEraseFn = int (*)(char* memoryName);
using DownloadFileFn = int (*)(const wchar_t* filePath, unsigned int address, unsigned int skipErase,
                               unsigned int verify, const wchar_t* binPath);
using ExecuteFn = int (*)(unsigned int address);
using DisconnectFn = void (*)();
using SetLoadersPathFn = void (*)(const char* path);
using SetDisplayCallbacksFn = void (*)(displayCallBacks callbacks);

// Export names, looked up at run time.
inline constexpr const char* GetDfuDeviceListName = "getDfuDeviceList";
inline constexpr const char* DeleteInterfaceListName = "deleteInterfaceList";
inline constexpr const char* ConnectDfuBootloaderName = "connectDfuBootloader";
inline constexpr const char* MassEraseName = "massErase";
inline constexpr const char* DownloadFileName = "downloadFile";
inline constexpr const char* ExecuteName = "execute";
inline constexpr const char* DisconnectName = "disconnect";
inline constexpr const char* SetLoadersPathName = "setLoadersPath";
inline constexpr const char* SetDisplayCallbacksName = "setDisplayCallbacks";

} // namespace CubeProgrammerApi
