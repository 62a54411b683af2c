// A program the pool tests run in a child process, so that a hang or an
// abort fails the test and not the run. Each mode hangs the pools' clean-up
// thread in a client call (the probe of an idle connection while the fake
// client stalls its round trips), prints "shutdown" and shuts the library
// down, which gives the thread up; then:
//   stuck     main returns while the thread is still in the client;
//   late MS   ditto, and the stalled call returns MS ms after main returned;
//   cycles    the library starts again and loads and frees the client once
//             more, the stalled call returns, the library shuts down once
//             more and the client is asked how many of its handles are still
//             live: no more than the stuck thread's connection made.
// It ends with 0 when every step went as expected.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <thread>

#include "oracle/OraConnectionPool.h"
#include "oracle/OraLibrary.h"
#include "oracle/OraModules.h"
#include "tests/oracle/OraFakeClient.h"

using namespace tms::ora;
using namespace std::chrono_literals;

namespace {

std::atomic<bool> gMainReturned{false};

TPoolConnectionParameters Scott() {
    TPoolConnectionParameters p;
    p.Username = "scott";
    p.Password = "tiger";
    p.Server = "orcl";
    p.MaxPoolSize = 4;
    return p;
}

// Hangs the clean-up thread in a probe of the pool's idle connection;
// returns the client handles that connection made, or -1.
int StallCleanUp(const oratest::FakeHomeScope& home) {
    TKaConnectionPoolManager::CleanupPeriodMs = 10;
    const int before = home->live_handles();
    SetPoolManager(std::make_unique<TOraConnectionPoolManager>());
    PoolManager()->GetConnection(Scott())->ReturnToPool();
    const int made = home->live_handles() - before;
    PoolManager()->Pool(0)->Invalidate();  // the next round probes it
    home->set_stalled(1);
    for (int i = 0; i < 500 && home->held() == 0; ++i) std::this_thread::sleep_for(10ms);
    return home->held() == 1 ? made : -1;
}

void Shutdown() {
    std::puts("shutdown");
    std::fflush(stdout);
    shutdownModules();
}

int Cycles() {
    startupModules();
    auto home = std::make_unique<oratest::FakeHomeScope>("ora10201");
    // the client stays loaded for this program, so its handles can be
    // counted after the library has let it go
    dlopen(OCILibraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    const fakeoci_control_table* client = home->operator->();
    const int made = StallCleanUp(*home);
    if (made < 0) return std::puts("the clean-up thread did not stall"), 1;
    Shutdown();
    home.reset();
    const int stuckLive = client->live_handles();
    startupModules();
    // a cycle of its own while the thread is still stuck
    { oratest::FakeHomeScope again("ora10201"); }
    if (client->live_handles() != stuckLive) return std::puts("a cycle's own client handles outlived it"), 1;
    client->release_held();
    for (int i = 0; i < 500 && LibrariesHeld(); ++i) std::this_thread::sleep_for(10ms);
    if (LibrariesHeld()) return std::puts("the thread given up did not end"), 1;
    shutdownModules();
    const int live = client->live_handles();
    std::printf("live client handles %d, made by the thread given up %d\n", live, made);
    return live <= made ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "cycles") {
            TKaConnectionPoolManager::StopWaitMs = 300;
            return Cycles();
        }
        if (mode != "stuck" && mode != "late") return std::puts("modes: stuck, late MS, cycles"), 2;
        const int lateMs = mode == "late" && argc > 2 ? std::atoi(argv[2]) : -1;
        // the limit counts where the program ends; the race does not need it
        if (lateMs >= 0) TKaConnectionPoolManager::StopWaitMs = 300;
        startupModules();
        const fakeoci_control_table* client = nullptr;
        {
            oratest::FakeHomeScope home("ora10201");
            client = home.operator->();
            if (StallCleanUp(home) < 0) return std::puts("the clean-up thread did not stall"), 1;
            Shutdown();
        }
        if (lateMs >= 0) {
            std::thread([client, lateMs] {
                while (!gMainReturned.load()) std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
                client->release_held();
            }).detach();
            // registered last, so the first exit handler to run
            std::atexit([] { gMainReturned = true; });
        }
    } catch (const Exception& e) {
        std::printf("raised: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
