// Group commit: one writer thread applies many queued score posts in one transaction.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/leaderboard/ScoreStore.hpp"

namespace vel::leaderboard {

// Posts are acknowledged only after the transaction holding them committed, so an
// acknowledged post survives a crash; batching keeps that affordable (one sync per batch).
class GroupCommit {
  public:
    // Applies the posts in one transaction; returns false when nothing was committed.
    using WriteBatch = std::function<bool(const std::vector<ScorePost>&)>;

    GroupCommit(WriteBatch write, std::size_t maxBatch, std::size_t maxPending);
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    void Submit(ScorePost post, ScoreStore::PostDone done);
    // Commits what is queued, then joins the writer.
    void Close();

  private:
    struct Item {
        ScorePost post;
        ScoreStore::PostDone done;
    };
    void Run();

    WriteBatch write_;
    std::size_t maxBatch_;
    std::size_t maxPending_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    bool closing_ = false;
    std::thread writer_;
};

}  // namespace vel::leaderboard
