#pragma once

#include "cubeprogrammerapi.h"

#include <QString>

// Run-time binding of the vendor's programming library, found in the folder
// "CubeProgrammer" beside the executable. On Linux an installed program also
// looks in its own library folder, ../lib/folvar-configurator/CubeProgrammer
// seen from the executable (/usr/lib/folvar-configurator/CubeProgrammer for
// /usr/bin), where the user links the vendor's library folder. Once loaded it
// stays loaded; while loading fails every call tries again.
//
// On Linux the environment variable FOLVAR_CUBEPROGRAMMER_DIR, when set, names
// the folder to load the library from instead (tests, or a build that should
// use the vendor's library rather than the stand-in laid beside it).

// The library's module handle, or null when it cannot be loaded.
void* loadLib();
// True if the library is (now) loaded.
bool cubeprogrammer_dynload_init();
// The last load error code (Windows: GetLastError(); elsewhere 1 after a failure).
unsigned long cubeprogrammer_dynload_last_error();
// The last load failure in words: "Windows error <code>" or the dynamic loader's text.
QString cubeprogrammer_dynload_failure_reason();
// The library file relative to the executable's folder, for messages.
QString cubeprogrammer_dynload_library_name();
// The folder the library is loaded from, which also holds its FlashLoader folder.
QString cubeprogrammer_dynload_folder();
// Of the library folders searched from this executable folder, the first that
// holds the library file; the first searched when none does.
QString cubeprogrammer_dynload_find_folder(const QString& executableFolder);

// One wrapper per export. Each resolves its export once, on first use after
// the library has loaded; with the library or the export missing the int
// wrappers return -1 and the others do nothing.
namespace CubeProgrammerApi {

int getDfuDeviceList(dfuDeviceInfo** dfuList, int productId, int vendorId);
void deleteInterfaceList();
int connectDfuBootloader(char* usbIndex);
int massErase(char* memoryName);
int downloadFile(const wchar_t* filePath, unsigned int address, unsigned int skipErase, unsigned int verify,
                 const wchar_t* binPath);
int execute(unsigned int address);
void disconnect();
void setLoadersPath(const char* path);
void setDisplayCallbacks(displayCallBacks callbacks);

} // namespace CubeProgrammerApi
