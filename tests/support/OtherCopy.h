#pragma once
// Another copy of the program on the same database file, part way through
// a write, as a copy storing an order is while it computes the plan: it
// holds the file from the start, makes its writes, and commits them
// `holdFor` later, on a thread of its own, while the test goes on.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/AdoDb.h"
#include "platform/DbSchema.h"

class OtherCopyWriting {
public:
    OtherCopyWriting(const QString& path, const std::function<void(TADOConnection&)>& writes,
                     std::chrono::milliseconds holdFor = std::chrono::milliseconds(300)) {
        conn_.Open(makeConnectionString(path, tms::kDatabasePassword));
        conn_.BeginTrans();
        writes(conn_);
        commit_ = std::thread([this, holdFor] {
            std::this_thread::sleep_for(holdFor);
            conn_.CommitTrans();
        });
    }
    ~OtherCopyWriting() { commit_.join(); }
    OtherCopyWriting(const OtherCopyWriting&) = delete;
    OtherCopyWriting& operator=(const OtherCopyWriting&) = delete;

    // Longer than the wait of a copy for a file another one holds.
    static constexpr std::chrono::milliseconds kPastTheWait{2600};

private:
    TADOConnection conn_;
    std::thread commit_;
};
