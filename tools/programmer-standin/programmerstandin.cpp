// A stand-in for the chip vendor's programming library: the same exports,
// one simulated DFU device. Its presence, flash memory and faults live in the
// folder named by FOLVAR_DFU_SIM_DIR (no variable, no device):
//
//   device      present = a DFU device is attached; each non-empty line is
//               the USB index of one device ("USB1" when the file is empty)
//   faults      key=value lines, read at every call (see README.md)
//   flash/      downloads land in flash/<address as 8 hex digits>.bin
//   executed    written by a successful execute, which also removes "device"
//   calls.log   one line per library call, for tests
#include "cubeprogrammerapi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;

namespace {

displayCallBacks callbacks = {nullptr, nullptr, nullptr};
// Each calling thread reads its own list until its deleteInterfaceList, so
// that a poll on one thread cannot clear the list another is reading.
thread_local std::vector<dfuDeviceInfo> deviceList;

// The library's message types, passed to the log callback.
constexpr int infoMessage = 1;
constexpr int errorMessage = 3;

fs::path stateFolder()
{
    const char* folder = std::getenv("FOLVAR_DFU_SIM_DIR");
    return folder && *folder ? fs::path(folder) : fs::path();
}

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::map<std::string, std::string> readFaults()
{
    std::map<std::string, std::string> faults;
    const fs::path folder = stateFolder();
    if (folder.empty())
        return faults;
    std::istringstream lines(readText(folder / "faults"));
    std::string line;
    while (std::getline(lines, line)) {
        const auto separator = line.find('=');
        if (separator != std::string::npos)
            faults[trimmed(line.substr(0, separator))] = trimmed(line.substr(separator + 1));
    }
    return faults;
}

long fault(const std::map<std::string, std::string>& faults, const std::string& key, long fallback = 0)
{
    const auto found = faults.find(key);
    return found == faults.end() ? fallback : std::strtol(found->second.c_str(), nullptr, 0);
}

void appendLine(const std::string& fileName, const std::string& line)
{
    const fs::path folder = stateFolder();
    if (folder.empty())
        return;
    std::ofstream file(folder / fileName, std::ios::app);
    file << line << '\n';
}

void logCall(const std::string& line)
{
    appendLine("calls.log", line);
}

// Counts calls of one kind across the life of the state folder.
long nextCount(const std::string& counterName)
{
    const fs::path path = stateFolder() / counterName;
    const long count = std::strtol(readText(path).c_str(), nullptr, 10) + 1;
    std::ofstream(path, std::ios::trunc) << count;
    return count;
}

// The device file is opened once: checking for it and then reading it would
// take a file removed in between for an empty one, a device named "USB1".
std::vector<std::string> attachedDevices()
{
    std::vector<std::string> indexes;
    const fs::path folder = stateFolder();
    if (folder.empty())
        return indexes;
    std::ifstream file(folder / "device", std::ios::binary);
    if (!file)
        return indexes;
    std::string line;
    while (std::getline(file, line)) {
        if (!trimmed(line).empty())
            indexes.push_back(trimmed(line));
    }
    if (indexes.empty())
        indexes.push_back("USB1");
    return indexes;
}

bool deviceAttached()
{
    return !attachedDevices().empty();
}

void sleepMs(long milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void sendLog(int type, const wchar_t* text)
{
    if (callbacks.logMessage)
        callbacks.logMessage(type, text);
}

void sendProgress(int done, int total)
{
    if (callbacks.loadBar)
        callbacks.loadBar(done, total);
}

std::string hexAddress(unsigned int address)
{
    char text[9];
    std::snprintf(text, sizeof(text), "%08x", address);
    return text;
}

std::string narrow(const wchar_t* text)
{
    std::string result;
    for (; text && *text; ++text)
        result.push_back(*text < 128 ? static_cast<char>(*text) : '?');
    return result;
}

// The IO-error episode of the faults: io_errors lines io_error_gap_ms apart,
// with one progress step between them when io_error_progress=1.
void sendIoErrors(const std::map<std::string, std::string>& faults, int steps)
{
    const long count = fault(faults, "io_errors");
    for (long i = 0; i < count; ++i) {
        if (i > 0) {
            sleepMs(fault(faults, "io_error_gap_ms", 100));
            if (fault(faults, "io_error_progress"))
                sendProgress(1, steps);
        }
        sendLog(errorMessage, L"Error: LIBUSB_ERROR_IO while writing");
    }
}

// Reports the download in steps; returns a non-zero code for a simulated failure.
int simulateTransfer(const std::map<std::string, std::string>& faults)
{
    const int steps = static_cast<int>(fault(faults, "steps", 4));
    const long stepMs = fault(faults, "step_ms");
    sendProgress(0, steps);
    sendIoErrors(faults, steps);
    sleepMs(fault(faults, "stall_ms"));
    const long lostLines = fault(faults, "no_device_lines");
    for (long i = 0; i < lostLines; ++i)
        sendLog(errorMessage, L"Error: LIBUSB_ERROR_NO_DEVICE");
    if (lostLines > 0)
        return static_cast<int>(fault(faults, "no_device_error", -4));
    for (int step = 1; step <= steps; ++step) {
        sleepMs(stepMs);
        sendProgress(step, steps);
    }
    return static_cast<int>(fault(faults, "download_error"));
}

bool copyToFlash(const wchar_t* filePath, unsigned int address)
{
    const fs::path flashFolder = stateFolder() / "flash";
    std::error_code error;
    fs::create_directories(flashFolder, error);
    return fs::copy_file(fs::path(filePath), flashFolder / (hexAddress(address) + ".bin"),
                         fs::copy_options::overwrite_existing, error);
}

} // namespace

extern "C" {

int getDfuDeviceList(dfuDeviceInfo** dfuList, int productId, int vendorId)
{
    deviceList.clear();
    if (productId == CubeProgrammerApi::DfuProductId && vendorId == CubeProgrammerApi::DfuVendorId) {
        for (const std::string& index : attachedDevices()) {
            dfuDeviceInfo record = {};
            index.copy(record.usbIndex, sizeof(record.usbIndex));
            deviceList.push_back(record);
        }
    }
    if (dfuList)
        *dfuList = deviceList.empty() ? nullptr : deviceList.data();
    return static_cast<int>(deviceList.size());
}

void deleteInterfaceList()
{
    deviceList.clear();
}

int connectDfuBootloader(char* usbIndex)
{
    logCall(std::string("connect ") + (usbIndex ? usbIndex : ""));
    if (!deviceAttached())
        return -1;
    const auto faults = readFaults();
    if (nextCount("connect_attempts") <= fault(faults, "connect_failures"))
        return static_cast<int>(fault(faults, "connect_error", -1));
    sendLog(infoMessage, L"DFU bootloader connected");
    return 0;
}

int massErase(char* /*memoryName*/)
{
    logCall("massErase");
    if (!deviceAttached())
        return -1;
    const int error = static_cast<int>(fault(readFaults(), "erase_error"));
    if (error != 0)
        return error;
    std::error_code ignored;
    fs::remove_all(stateFolder() / "flash", ignored);
    return 0;
}

int downloadFile(const wchar_t* filePath, unsigned int address, unsigned int /*skipErase*/, unsigned int /*verify*/,
                 const wchar_t* /*binPath*/)
{
    logCall("download " + hexAddress(address) + " " + narrow(filePath));
    if (!deviceAttached())
        return -1;
    if (callbacks.initProgressBar)
        callbacks.initProgressBar();
    sendLog(infoMessage, L"Download in progress");
    const int result = simulateTransfer(readFaults());
    if (result != 0)
        return result;
    if (!copyToFlash(filePath, address))
        return -2;
    sendLog(infoMessage, L"File download complete");
    return 0;
}

int execute(unsigned int address)
{
    logCall("execute " + hexAddress(address));
    if (!deviceAttached())
        return -1;
    const int error = static_cast<int>(fault(readFaults(), "execute_error"));
    if (error != 0)
        return error;
    std::error_code ignored;
    fs::remove(stateFolder() / "device", ignored);
    std::ofstream(stateFolder() / "executed", std::ios::trunc) << hexAddress(address) << '\n';
    return 0;
}

void disconnect()
{
    logCall("disconnect");
}

void setLoadersPath(const char* path)
{
    logCall(std::string("loaders ") + (path ? path : ""));
}

void setDisplayCallbacks(displayCallBacks newCallbacks)
{
    callbacks = newCallbacks;
}

} // extern "C"

// The exports must keep the signatures our loader binds them with.
static_assert(std::is_same_v<decltype(&getDfuDeviceList), CubeProgrammerApi::GetDfuDeviceListFn>);
static_assert(std::is_same_v<decltype(&deleteInterfaceList), CubeProgrammerApi::DeleteInterfaceListFn>);
static_assert(std::is_same_v<decltype(&connectDfuBootloader), CubeProgrammerApi::ConnectDfuBootloaderFn>);
static_assert(std::is_same_v<decltype(&massErase), CubeProgrammerApi::MassEraseFn>);
static_assert(std::is_same_v<decltype(&downloadFile), CubeProgrammerApi::DownloadFileFn>);
static_assert(std::is_same_v<decltype(&execute), CubeProgrammerApi::ExecuteFn>);
static_assert(std::is_same_v<decltype(&disconnect), CubeProgrammerApi::DisconnectFn>);
static_assert(std::is_same_v<decltype(&setLoadersPath), CubeProgrammerApi::SetLoadersPathFn>);
static_assert(std::is_same_v<decltype(&setDisplayCallbacks), CubeProgrammerApi::SetDisplayCallbacksFn>);
