// The Oracle pools over the fake client: the local pool reusing real
// connections, the client session pool and its version limit, the
// coordinator pool, proxy connections, the pool kinds of the manager, many
// threads taking and returning connections, and a clean-up thread stuck in
// the client at shutdown, at the process's end and at the next start-up.

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "oracle/OraConnectionPool.h"
#include "oracle/OraConsts.h"
#include "tests/oracle/OraFakeClient.h"
#include "tests/oracle/OraTestSupport.h"

using namespace tms::ora;
using oratest::Calls;
using oratest::ErrorOf;
using oratest::FakeHomeScope;
using namespace std::chrono_literals;

namespace {

[[maybe_unused]] auto* const gEnv = ::testing::AddGlobalTestEnvironment(new oratest::ModulesEnvironment);

TPoolConnectionParameters Scott(uint8_t kind = 0) {
    TPoolConnectionParameters p;
    p.Username = "scott";
    p.Password = "tiger";
    p.Server = "orcl";
    p.MaxPoolSize = 4;
    p.PoolingKind = kind;
    return p;
}

TEST(OraPools, LocalPoolReusesConnections) {
    FakeHomeScope home("ora10201");
    {
        TOraConnectionPoolManager manager;
        TPoolConnectionParameters p = Scott();
        p.ConnectMode = 2;
        auto* a = dynamic_cast<TOCIConnection*>(manager.GetConnection(p));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->GetConnected());
        EXPECT_EQ(a->ConnectMode(), 2);
        a->ReturnToPool();
        auto* b = manager.GetConnection(p);
        EXPECT_EQ(b, a);  // the same session again
        EXPECT_EQ(Calls(home.Journal(), {"OCISessionBegin"}), "OCISessionBegin credt=1 mode=2\n");
        b->ReturnToPool();
        TPoolConnectionParameters seven = Scott();
        seven.UseOCI7 = true;
        auto* c = dynamic_cast<TOCIConnection*>(manager.GetConnection(seven));
        EXPECT_EQ(c->CallStyleInUse(), csOCI7);
        EXPECT_EQ(manager.PoolCount(), 2);
        c->ReturnToPool();
        TPoolConnectionParameters bad = Scott();
        bad.Password = "wrong";
        EXPECT_EQ(ErrorOf([&] { manager.GetConnection(bad); }), "ORA-01017: invalid username/password; logon denied");
    }
    EXPECT_EQ(home->live_handles(), 2);  // every pooled session ended with the manager
}

TEST(OraPools, ProxyConnectionsStandOnPooledOnes) {
    FakeHomeScope home("ora10201");
    TOraConnectionPoolManager manager;
    TPoolConnectionParameters p = Scott();
    p.ProxyUsername = "proxy";
    p.ProxyPassword = "proxypw";
    auto* proxy = dynamic_cast<TOCIConnection*>(manager.GetConnection(p));
    ASSERT_NE(proxy, nullptr);
    TOCIConnection* pooled = proxy->PooledConnection();
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(proxy->Pool(), pooled->Pool());
    EXPECT_NE(home.Journal().find("OCIAttrSet type=9 attr=99 value=handle"), std::string::npos);
    proxy->ReturnToPool();  // the proxy ends, the pooled connection goes back
    auto* pool = dynamic_cast<TKaLocalConnectionPool*>(manager.Pool(0));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->IdleCount(), 1);
    EXPECT_EQ(pool->TakenCount(), 0);
}

TEST(OraPools, ClientSessionPool) {
    {
        FakeHomeScope home("ora817");
        TOraConnectionPoolManager manager;
        try {
            manager.GetConnection(Scott(1));
            ADD_FAILURE();
        } catch (const EOraError& e) {
            EXPECT_EQ(e.Message(), "OCI pooling is supported starting with OCI 9.2");
        }
    }
    FakeHomeScope home("ora10201");
    {
        TOraConnectionPoolManager manager;
        TPoolConnectionParameters p = Scott(1);
        p.MinPoolSize = 1;
        p.StatementCache = true;
        auto* c = dynamic_cast<TOCIConnection*>(manager.GetConnection(p));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->PoolingKind(), 1);
        EXPECT_EQ(manager.Pool(0)->TakenCount(), 1);
        EXPECT_EQ(Calls(home.Journal(), {"OCISessionPoolCreate", "OCISessionGet"}),
                  "OCISessionPoolCreate server=orcl min=1 max=4 incr=0 mode=4\n"
                  "OCISessionGet pool=FAKEPOOL:orcl user=scott mode=1\n");
        EXPECT_TRUE(c->CheckIsValid());
        home->clear_journal();
        c->ReturnToPool();
        EXPECT_EQ(manager.Pool(0)->TakenCount(), 0);
        EXPECT_EQ(Calls(home.Journal(), {"OCISession"}), "OCISessionRelease mode=0\n");
    }
    EXPECT_NE(home.Journal().find("OCISessionPoolDestroy mode=0"), std::string::npos);
    EXPECT_EQ(home->live_handles(), 2);
    // in direct mode no client pool exists
    TOraConnectionPoolManager manager;
    const TCallStyles saved = AvailableCallStyles;
    AvailableCallStyles = StyleBit(csOCI8);
    EXPECT_EQ(ErrorOf([&] { manager.GetConnection(Scott(1)); }), "OCI pooling is not supported in Direct mode");
    EXPECT_EQ(ErrorOf([&] { manager.GetConnection(Scott(2)); }), "MTS pooling is not supported in Direct mode");
    AvailableCallStyles = saved;
}

TEST(OraPools, CoordinatorPoolAndUnknownKinds) {
    FakeHomeScope home("ora9201");
    TOraConnectionPoolManager manager;
    auto* c = dynamic_cast<TOCIConnection*>(manager.GetConnection(Scott(2)));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->GetConnected());
    EXPECT_EQ(c->PoolingKind(), 2);
    EXPECT_TRUE(MTSLoaded);
    EXPECT_EQ(manager.Pool(0)->TakenCount(), 1);
    c->ReturnToPool();
    EXPECT_EQ(manager.Pool(0)->TakenCount(), 0);
    EXPECT_THROW(manager.GetConnection(Scott(3)), EAssertionFailed);
}

TEST(OraPools, ManyThreadsTakeAndReturn) {
    FakeHomeScope home("ora10201");
    TOraConnectionPoolManager manager;
    const TPoolConnectionParameters p = Scott();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                try {
                    TKaConnection* c = manager.GetConnection(p);
                    if (!c->CheckIsValid()) ++failures;
                    c->ReturnToPool();
                } catch (...) {
                    ++failures;
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    auto* pool = dynamic_cast<TKaLocalConnectionPool*>(manager.Pool(0));
    EXPECT_LE(pool->IdleCount(), 4);
    EXPECT_EQ(pool->TakenCount(), 0);
}

// The program's exit: the library's whole shutdown, while the pools'
// clean-up thread hangs 8 s in a client call.
TEST(OraPools, ShutdownKeepsItsLimitWhileTheCleanUpHangsInTheClient) {
    ASSERT_EQ(TKaConnectionPoolManager::StopWaitMs.load(), 5000u);
    {
        FakeHomeScope home("ora10201");
        TKaConnectionPoolManager::CleanupPeriodMs = 10;
        SetPoolManager(std::make_unique<TOraConnectionPoolManager>());
        PoolManager()->GetConnection(Scott())->ReturnToPool();
        // the next check asks the server about the idle connection
        PoolManager()->Pool(0)->Invalidate();
        home->set_stalled(1);
        for (int i = 0; i < 500 && home->held() == 0; ++i) std::this_thread::sleep_for(10ms);
        ASSERT_EQ(home->held(), 1);
        const auto start = std::chrono::steady_clock::now();
        std::thread letGo([&] {
            std::this_thread::sleep_for(8s);
            home->release_held();
        });
        shutdownModules();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5500ms);
        EXPECT_EQ(PoolManager(), nullptr);
        EXPECT_TRUE(LibrariesHeld());
        home->clear_journal();
        letGo.join();
        // the thread given up comes back to a client that is still there and
        // just ends: it asks the client nothing more and leaves its pool, the
        // pooled session and the shared handles as they are
        for (int i = 0; i < 500 && LibrariesHeld(); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(LibrariesHeld());
        EXPECT_EQ(home.Journal(), "");
        EXPECT_EQ(home->live_handles(), 2 + 3);
        // the next release frees the shared handles the thread was left
        FreeOCI();
        EXPECT_EQ(home->live_handles(), 3);  // the pooled session's, for the process's end
        TKaConnectionPoolManager::CleanupPeriodMs = 30000;
    }
    startupModules();
}

// A run of the child program (tests/oracle/pools_child.cpp): what it wrote
// on stdout and stderr, and its wait status, or -1 when it did not end
// within `limit` after writing "shutdown" (or within a minute before that)
// and was killed; and how long after "shutdown" it ended or was killed.
struct ChildRun {
    std::string Output;
    int Status = -1;
    std::chrono::milliseconds AfterShutdown{-1};
    bool Clean() const {
        return Status != -1 && WIFEXITED(Status) && WEXITSTATUS(Status) == 0 &&
               Output.find("Sanitizer") == std::string::npos && Output.find("runtime error") == std::string::npos;
    }
};

ChildRun RunChild(std::vector<std::string> args, std::chrono::milliseconds limit) {
    args.insert(args.begin(), POOLS_CHILD);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ChildRun run;
    if (spawned != 0) {
        close(fds[0]);
        run.Output = "cannot start " + args[0];
        return run;
    }
    // the output up to its end, which comes when the child ends
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool marked = false;
    std::chrono::steady_clock::time_point markedAt;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.Output.append(buffer, static_cast<size_t>(n));
        if (!marked && run.Output.find("shutdown\n") != std::string::npos) {
            marked = true;
            markedAt = std::chrono::steady_clock::now();
            deadline = markedAt + limit;
        }
    }
    close(fds[0]);
    const auto ended = [&] {
        if (marked)
            run.AfterShutdown =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - markedAt);
        return run;
    };
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.Output += "(killed)";
            return ended();
        }
        std::this_thread::sleep_for(10ms);
    }
    run.Status = status;
    return ended();
}

// A program that ends while a clean-up thread is stuck in the client ends,
// and when the stuck call returns as the process ends, the thread touches
// nothing the process's end frees (the child is built with the sanitizers).
TEST(OraPools, TheProcessEndsWhileTheCleanUpIsStuckInTheClient) {
    const ChildRun stuck = RunChild({"stuck"}, 15s);
    EXPECT_TRUE(stuck.Clean()) << stuck.Output;
    // It ends when the shutdown's 5 s limit gives the thread up, not when
    // the thread would; the 3 s over it are a sanitizer's work at the
    // process's end (ThreadSanitizer alone sleeps 1 s there).
    EXPECT_LT(stuck.AfterShutdown, 8s) << stuck.Output;
    for (const char* ms : {"0", "1", "5", "20"}) {
        const ChildRun late = RunChild({"late", ms}, 6s);
        EXPECT_TRUE(late.Clean()) << "returning " << ms << " ms after main: " << late.Output;
    }
}

// Start-up, a clean-up thread stuck, shutdown, start-up, the stuck call
// returns, shutdown: nothing raised, and each cycle released what it made.
TEST(OraPools, StartUpAndShutdownGoOnAfterAThreadGivenUp) {
    const ChildRun run = RunChild({"cycles"}, 30s);
    EXPECT_TRUE(run.Clean()) << run.Output;
}

}  // namespace
