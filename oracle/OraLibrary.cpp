/*
 * Loads shared libraries through the dynamic loader. A bare name is first looked for in a
 * process-wide, mutex-guarded list of folders, which defaults to the program's own folder, and
 * then passed to the loader's own search. A registry of library holds is allocated once and never
 * freed, so a thread can still end its hold while the process ends; LiveLibraryHolds filters that
 * registry. A thread-local pointer names the flag that ThreadGivenUp reads. TSharedLibrary owns
 * one handle and frees it on Load, Free or destruction, unless Detach hands it over first.
 */
#include "oracle/OraLibrary.h"

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

#include "oracle/OraEnvironment.h"

namespace tms::ora {

namespace {
std::mutex gSearchLock;
// Tells "never set" apart from a set but empty list: an empty list from SetLibrarySearchPath
// searches no folder, while an unset path searches the program's folder.
bool gSearchSet = false;
std::vector<std::string> gSearchPath;
}  // namespace

std::string ProgramFolder() {
    std::string exe(4096, '\0');
    // readlink writes no terminator, so one byte is kept spare and the string is cut to the n
    // bytes returned; on failure the current folder "." stands in.
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return ".";
    exe.resize(static_cast<size_t>(n));
    return ExtractFileDir(exe);
}

std::vector<std::string> LibrarySearchPath() {
    std::lock_guard<std::mutex> g(gSearchLock);
    // The default is worked out again on each call, not cached.
    if (!gSearchSet) return {ProgramFolder()};
    return gSearchPath;
}

void SetLibrarySearchPath(std::vector<std::string> folders) {
    std::lock_guard<std::mutex> g(gSearchLock);
    gSearchPath = std::move(folders);
    gSearchSet = true;
}

void ResetLibrarySearchPath() {
    std::lock_guard<std::mutex> g(gSearchLock);
    gSearchPath.clear();
    gSearchSet = false;
}

HMODULE LoadLibrary(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    // Only a name without a path separator goes through the search folders. When no folder gives a
    // loadable file, the same bare name still reaches dlopen below, so the system search comes
    // last.
    if (fileName.find(PathDelim) == std::string::npos) {
        for (const std::string& folder : LibrarySearchPath()) {
            std::string found = FindFileNoCase(folder, fileName);
            if (found.empty()) continue;
            if (HMODULE h = dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
        }
    }
    return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(HMODULE module, const std::string& name) {
    if (!module || name.empty()) return nullptr;
    return dlsym(module, name.c_str());
}

// False both for a null handle and when dlclose reports an error.
bool FreeLibrary(HMODULE module) { return module && dlclose(module) == 0; }

bool TSharedLibrary::Load(const std::string& fileName) {
    // The old library is freed even when the new load fails, so a failed Load leaves the object
    // empty.
    Free();
    handle_ = LoadLibrary(fileName);
    if (handle_) fileName_ = fileName;
    return handle_ != nullptr;
}

namespace {
// Never destroyed: a thread may be given up while the process ends (the
// process-detach hook destroys the pools' manager), and the holds stay
// reachable.
std::mutex& HoldsLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<TLibraryHold*>& Holds() {
    static auto* holds = new std::vector<TLibraryHold*>;
    return *holds;
}
thread_local const std::atomic<bool>* tGivenUp = nullptr;
}  // namespace

TLibraryHold* HoldLibraries(std::shared_ptr<void> kept) {
    std::lock_guard<std::mutex> g(HoldsLock());
    Holds().push_back(new TLibraryHold(std::move(kept)));
    return Holds().back();
}

std::vector<TLibraryHold*> LiveLibraryHolds() {
    std::vector<TLibraryHold*> live;
    std::lock_guard<std::mutex> g(HoldsLock());
    for (TLibraryHold* h : Holds())
        if (!h->Ended()) live.push_back(h);
    return live;
}

bool LibrariesHeld() { return !LiveLibraryHolds().empty(); }

void SetThreadGivenUpFlag(const std::atomic<bool>* flag) { tGivenUp = flag; }

// False on a thread that never named a flag or named nullptr.
bool ThreadGivenUp() { return tGivenUp && tGivenUp->load(); }

void TSharedLibrary::Free() {
    if (handle_) FreeLibrary(handle_);
    handle_ = nullptr;
    fileName_.clear();
}

HMODULE TSharedLibrary::Detach() {
    HMODULE h = handle_;
    handle_ = nullptr;
    fileName_.clear();
    return h;
}

}  // namespace tms::ora
