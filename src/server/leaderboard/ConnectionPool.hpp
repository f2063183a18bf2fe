// A pool of read connections shared by request threads: borrow one, it comes back by itself.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

namespace vel::leaderboard {

template <class Connection>
class ConnectionPool {
  public:
    // A borrowed connection, returned to the pool when the lease goes.
    class Lease {
      public:
        Lease(ConnectionPool& pool, Connection* connection)
            : pool_(pool), connection_(connection) {}
        ~Lease() { pool_.Add(connection_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection* operator->() const { return connection_; }

      private:
        ConnectionPool& pool_;
        Connection* connection_;
    };

    // Puts a connection (new or given back) into the pool; the pool does not own it.
    void Add(Connection* connection) {
        {
            const std::lock_guard lock(mutex_);
            idle_.push_back(connection);
        }
        free_.notify_one();
    }

    // Waits for a free connection.
    Lease Acquire() {
        std::unique_lock lock(mutex_);
        free_.wait(lock, [this] { return !idle_.empty(); });
        Connection* connection = idle_.back();
        idle_.pop_back();
        return Lease(*this, connection);
    }

  private:
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<Connection*> idle_;
};

}  // namespace vel::leaderboard
