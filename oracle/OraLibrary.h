#pragma once
// Shared libraries, loaded by their file names and entry points looked up by
// name. The library keeps the client's Windows file names ("oci.dll",
// "advapi32.dll"): the loader does not care about the extension, so a shared
// object of that name is loaded like any other.
//
// A name without a folder is looked for, in order, in the folders of the
// library search path (the program's folder first, then folders a caller
// adds), then wherever the system loader looks.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tms::ora {

using HMODULE = void*;
HMODULE LoadLibrary(const std::string& fileName);               // nullptr on failure
void* GetProcAddress(HMODULE module, const std::string& name);  // nullptr when missing
bool FreeLibrary(HMODULE module);

// The folders searched for a bare library name before the system loader.
// The default is the program's own folder.
std::vector<std::string> LibrarySearchPath();
void SetLibrarySearchPath(std::vector<std::string> folders);
void ResetLibrarySearchPath();

// The folder that holds the running program (no trailing separator).
std::string ProgramFolder();

// A thread given up while it may still run inside a loaded library (a pool
// clean-up stuck in a client call) takes a hold when it is given up and ends
// it once it has left the library. FreeOCI hands the client in use while
// holds are live (its libraries, environment and error handles) over to
// those holds instead of freeing it, and frees it at a later call once they
// have all ended. A hold lasts as long as the process: its thread may end it
// while the process ends, so ending it is one atomic store. What the thread
// works on (`kept`) is kept with the hold, never freed, so that it stays
// reachable however the thread and the process end.
class TLibraryHold {
public:
    explicit TLibraryHold(std::shared_ptr<void> kept) : kept_(std::move(kept)) {}
    void End() { ended_.store(true); }
    bool Ended() const { return ended_.load(); }

private:
    std::shared_ptr<void> kept_;
    std::atomic<bool> ended_{false};
};
TLibraryHold* HoldLibraries(std::shared_ptr<void> kept);
// The holds not yet ended.
std::vector<TLibraryHold*> LiveLibraryHolds();
bool LibrariesHeld();

// A thread that may be given up names the flag that tells it has been: from
// then on the library asks the client nothing more on that thread, since
// what the client keeps may already be gone with the process's end.
void SetThreadGivenUpFlag(const std::atomic<bool>* flag);
bool ThreadGivenUp();

// A loaded shared library, freed with the object.
class TSharedLibrary {
public:
    TSharedLibrary() = default;
    ~TSharedLibrary() { Free(); }
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Loads the library (a loaded one is freed first); false on failure.
    bool Load(const std::string& fileName);
    void Free();
    // Lets the library go without freeing it: the caller frees the handle.
    HMODULE Detach();
    bool Loaded() const { return handle_ != nullptr; }
    HMODULE Handle() const { return handle_; }
    const std::string& FileName() const { return fileName_; }
    // The entry point, or nullptr when the library lacks it.
    void* Symbol(const std::string& name) const { return GetProcAddress(handle_, name); }

private:
    HMODULE handle_ = nullptr;
    std::string fileName_;
};

}  // namespace tms::ora
