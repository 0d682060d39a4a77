// Keeps several slow calls in flight at once: where each call waits for a server (a share over
// SSH or SMB, NFS), a folder's renames go no faster than the calls one at a time allow.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrava {

// The renames of one folder in flight at once where folders go several at once. A folder's
// renames wait on its directory's lock, and on a FUSE share without parallel directory calls
// (sshfs, smbnetfs) so do its lookups: two in flight keep the folder busy, more only cost
// threads and switches.
inline constexpr std::size_t kEntriesInFlightPerFolder = 2;

// Runs tasks on up to `limit` threads at once, each task started in the order it was handed
// over. Handing over a task waits while `limit` tasks are running and `ahead` more wait for a
// thread. Where no more threads can be started, fewer run; where none can, the caller does each
// task itself as it hands it over. A pool must be declared after everything its tasks use, so
// that its destructor, which waits for them, runs first.
class CallsInFlight {
public:
    explicit CallsInFlight(std::size_t limit, std::size_t ahead = 0);
    // Waits for every task handed over.
    ~CallsInFlight();
    CallsInFlight(const CallsInFlight&) = delete;
    CallsInFlight& operator=(const CallsInFlight&) = delete;

    void Run(std::function<void()> task);
    // Hands over `task` without waiting for room: for a task that a task of the pool frees, so
    // that it runs from the pool's loop, never nested in the task that freed it, and no thread
    // of the pool waits for the pool.
    void RunWithoutWaiting(std::function<void()> task);
    // Waits until every task handed over has finished; then throws what the first task that
    // threw threw, if any did.
    void Wait();

private:
    void Work();
    // Does `task` on the calling thread, where no thread could be started for it.
    void RunHere(const std::function<void()>& task);
    void WaitForAll(std::unique_lock<std::mutex>& lock);
    // Queues `task`, starting a thread for it where one can start; `lock` holds `mutex_`.
    void Hand(std::unique_lock<std::mutex>& lock, std::function<void()> task);

    std::mutex mutex_;
    std::condition_variable taskWaiting_;         // for the threads
    std::condition_variable taskDone_;            // for Run and Wait
    std::vector<std::function<void()>> waiting_;  // at most `limit_` + `ahead_`
    std::size_t running_ = 0;
    std::size_t limit_;
    std::size_t ahead_;
    bool closing_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

}  // namespace kestrava
