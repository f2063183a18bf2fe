// Group commit of score posts on one writer thread.
#include "server/leaderboard/GroupCommit.hpp"

#include <algorithm>

#include "platform/io/Log.hpp"

namespace vel::leaderboard {

GroupCommit::GroupCommit(WriteBatch write, std::size_t maxBatch, std::size_t maxPending)
    : write_(std::move(write)),
      maxBatch_(std::max<std::size_t>(1, maxBatch)),
      maxPending_(std::max<std::size_t>(1, maxPending)),
      writer_([this] { Run(); }) {}

GroupCommit::~GroupCommit() {
    Close();
}

void GroupCommit::Submit(ScorePost post, ScoreStore::PostDone done) {
    {
        const std::lock_guard lock(mutex_);
        if (!closing_ && queue_.size() < maxPending_) {
            queue_.push_back(Item{std::move(post), std::move(done)});
            wake_.notify_one();
            return;
        }
    }
    // Refused at once: the queue is full or the store is shutting down.
    done(PostStatus::overloaded);
}

void GroupCommit::Close() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) {
        writer_.join();
    }
}

void GroupCommit::Run() {
    std::vector<Item> items;
    std::vector<ScorePost> posts;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;  // closing and drained
            }
            const std::size_t n = std::min(maxBatch_, queue_.size());
            items.clear();
            for (std::size_t i = 0; i < n; ++i) {
                items.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        posts.clear();
        for (auto& item : items) {
            posts.push_back(item.post);
        }
        if (write_(posts)) {
            for (auto& item : items) {
                item.done(PostStatus::stored);
            }
        } else {
            // One bad row must not fail its neighbours: retry each post on its own.
            if (items.size() > 1) {
                log::Warn("store", "batch of {} posts failed; retrying one by one", items.size());
            }
            for (auto& item : items) {
                const bool ok = items.size() > 1 && write_({item.post});
                item.done(ok ? PostStatus::stored : PostStatus::failed);
            }
        }
        // Let go of the answered callbacks now: they hold their connections, which would
        // otherwise stay open (and count against the caps) until the next post arrives.
        items.clear();
    }
}

}  // namespace vel::leaderboard
