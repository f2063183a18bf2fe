// The world and country top lists served from memory.
#include "server/leaderboard/RankingCache.hpp"

#include <algorithm>
#include <mutex>

namespace vel::leaderboard {

namespace {

// Answers top-list reads from lists_ and drops a list once a stored post may have changed it.
// Cached either finds a young enough list or fetches depth_ rows, and keeps them only if the
// list's generation has not moved meanwhile. Submit hands the post to the inner store, whose
// callback runs Stored, which raises that generation. mutex_ guards lists_ and listed_; the counts
// in listed_ must rise when rows are kept and fall when they are dropped.
std::string ListKey(std::string_view table, std::string_view country) {
    std::string key;
    key.reserve(table.size() + country.size() + 1);
    key.append(table).push_back('\n');
    key.append(country);
    return key;
}

std::string DeviceKey(std::string_view table, std::string_view device) {
    return ListKey(table, device);
}

bool Shows(const std::vector<RankRow>& rows, std::string_view device) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const RankRow& r) { return r.device == device; });
}

}  // namespace

RankingCache::RankingCache(std::unique_ptr<ScoreStore> inner, std::chrono::milliseconds maxAge,
                           int depth, Clock clock)
    : inner_(std::move(inner)), maxAge_(maxAge), clock_(std::move(clock)), depth_(depth) {}

std::uint64_t RankingCache::fills() const {
    return fills_.load(std::memory_order_relaxed);
}

void RankingCache::Submit(ScorePost post, PostDone done) {
    if (post.isDailyRun()) {
        inner_->Submit(std::move(post), std::move(done));  // no cached list shows daily boards
        return;
    }
    // The post is needed again after the commit, to find the lists it changed.
    auto kept = std::make_shared<const ScorePost>(post);
    inner_->Submit(std::move(post), [this, kept, done = std::move(done)](PostStatus status) {
        // Only a stored post can have changed a list. The caller's callback runs whatever the
        // status.
        if (status == PostStatus::stored) {
            Stored(*kept);
        }
        done(status);
    });
}

std::optional<std::vector<RankRow>> RankingCache::WorldTop(std::string_view table, int limit) {
    // The cached list is too short for this request, so it goes straight to the store; it is
    // neither kept nor counted in fills_.
    if (limit > depth_) {
        return inner_->WorldTop(table, limit);
    }
    return Cached(table, "", limit, [&] { return inner_->WorldTop(table, depth_); });
}

std::optional<std::vector<RankRow>> RankingCache::CountryTop(std::string_view table,
                                                             std::string_view country, int limit) {
    if (limit > depth_) {
        return inner_->CountryTop(table, country, limit);
    }
    return Cached(table, country, limit,
                  [&] { return inner_->CountryTop(table, country, depth_); });
}

std::optional<std::vector<RankRow>> RankingCache::Cached(std::string_view table,
                                                         std::string_view country, int limit,
                                                         const Fetch& fetch) {
    // A negative limit gives an empty list, and one beyond the end gives what there is: limit 50
    // on 30 rows returns 30.
    auto first = [limit](const std::vector<RankRow>& rows) {
        return std::vector<RankRow>(
            rows.begin(),
            rows.begin() + std::min<std::ptrdiff_t>(std::max(limit, 0),
                                                    static_cast<std::ptrdiff_t>(rows.size())));
    };
    const std::string key = ListKey(table, country);
    // Taken before the fetch, because the rows may be as old as this moment. Counting age from the
    // end of a slow read would let them outlive maxAge_.
    const auto now = clock_();
    std::uint64_t generation = 0;
    bool known = false;
    {
        const std::shared_lock lock(mutex_);
        const auto found = lists_.find(key);
        if (found != lists_.end()) {
            if (found->second.rows && now - found->second.readAt < maxAge_) {
                return first(*found->second.rows);
            }
            generation = found->second.generation;
            known = true;
        }
    }
    if (!known) {
        // The list must exist before the read starts, so that a post committed during the
        // read can mark it and the older result is not kept.
        const std::unique_lock lock(mutex_);
        generation = lists_[key].generation;
    }
    // No lock is held during the database read, so other lists can be served and posts
    // acknowledged meanwhile.
    auto rows = fetch();
    fills_.fetch_add(1, std::memory_order_relaxed);
    if (!rows) {
        return std::nullopt;
    }
    auto fresh = std::make_shared<const std::vector<RankRow>>(std::move(*rows));
    {
        const std::unique_lock lock(mutex_);
        List& list = lists_[key];
        // If the read began at generation 4 and a post raised it to 5, the rows go to this caller
        // but are not kept. The time test stops a slower read from replacing rows of a later one.
        if (list.generation == generation && (!list.rows || list.readAt < now)) {
            // Gives back the old rows' counts in listed_ before the new rows are counted.
            if (list.rows) {
                Drop(std::string(table), list);
            }
            list.rows = fresh;
            list.readAt = now;
            for (const RankRow& row : *fresh) {
                ++listed_[DeviceKey(table, row.device)];
            }
        }
    }
    return first(*fresh);
}

// With depth 3 and scores 90, 80, 70, a post of 70 counts as entering, since the tie may be
// decided its way; 69 from an unlisted device does not.
bool RankingCache::Enters(const List& list, const ScorePost& post) const {
    if (!list.rows) {
        return true;  // a read may be under way: it must not be kept
    }
    const auto& rows = *list.rows;
    // The empty test guards back() when depth_ is 0.
    return rows.size() < static_cast<std::size_t>(depth_) || rows.empty() ||
           post.score >= rows.back().score || Shows(rows, post.device);
}

// The caller must hold mutex_ exclusively. The generation rises even when no rows are held, which
// is what cancels a read under way.
void RankingCache::Drop(const std::string& table, List& list) {
    if (list.rows) {
        for (const RankRow& row : *list.rows) {
            const auto found = listed_.find(DeviceKey(table, row.device));
            if (found != listed_.end() && --found->second <= 0) {
                listed_.erase(found);
            }
        }
        list.rows.reset();
    }
    ++list.generation;
}

void RankingCache::Stored(const ScorePost& post) {
    const std::unique_lock lock(mutex_);
    auto dropEntered = [&](const std::string& key) {
        const auto found = lists_.find(key);
        if (found != lists_.end() && Enters(found->second, post)) {
            Drop(post.table, found->second);
        }
    };
    dropEntered(ListKey(post.table, ""));
    if (post.country != "Null") {
        dropEntered(ListKey(post.table, post.country));
    }
    // A listed player who moved to another country leaves the old country's list; a new
    // name or avatar shows in every list that holds the player.
    if (listed_.count(DeviceKey(post.table, post.device)) == 0) {
        return;
    }
    const std::string prefix = ListKey(post.table, "");
    // Drop changes the list and listed_ but adds or removes no entry of lists_, so the loop stays
    // valid. The prefix ends in the separator, so table "a" does not match "ab".
    for (auto& [key, list] : lists_) {
        if (key.rfind(prefix, 0) == 0 && list.rows && Shows(*list.rows, post.device)) {
            Drop(post.table, list);
        }
    }
}

}  // namespace vel::leaderboard
