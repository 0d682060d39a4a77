#include "run/calls_in_flight.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace kestrava {

CallsInFlight::CallsInFlight(std::size_t limit, std::size_t ahead)
    : limit_(std::max<std::size_t>(limit, 1)), ahead_(ahead) {}

CallsInFlight::~CallsInFlight() {
    {
        std::unique_lock lock(mutex_);
        WaitForAll(lock);
        closing_ = true;
    }
    taskWaiting_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void CallsInFlight::Run(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    taskDone_.wait(lock, [&] { return running_ + waiting_.size() < limit_ + ahead_; });
    Hand(lock, std::move(task));
}

void CallsInFlight::RunWithoutWaiting(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    Hand(lock, std::move(task));
}

void CallsInFlight::Hand(std::unique_lock<std::mutex>& lock, std::function<void()> task) {
    // A thread is started only while every one there is has a task.
    if (threads_.size() < limit_ && threads_.size() < running_ + waiting_.size() + 1) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // The process may start no more threads (its limit): fewer calls in flight, and
            // with no thread at all, each task is done by the caller.
            limit_ = std::max<std::size_t>(threads_.size(), 1);
            if (threads_.empty()) {
                lock.unlock();
                RunHere(task);
                return;
            }
        }
    }
    waiting_.push_back(std::move(task));
    lock.unlock();
    taskWaiting_.notify_one();
}

void CallsInFlight::RunHere(const std::function<void()>& task) {
    std::exception_ptr failure;
    try {
        task();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = failure;
        }
    }
}

void CallsInFlight::Wait() {
    std::unique_lock lock(mutex_);
    WaitForAll(lock);
    if (failure_) {
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

void CallsInFlight::WaitForAll(std::unique_lock<std::mutex>& lock) {
    taskDone_.wait(lock, [&] { return running_ == 0 && waiting_.empty(); });
}

void CallsInFlight::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        taskWaiting_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            return;  // closing, and nothing left to do
        }
        std::function<void()> task = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        ++running_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_) {
            failure_ = failure;
        }
        --running_;
        // Only those handing over tasks or waiting for them wait on this: the other threads
        // sleep until a task comes.
        taskDone_.notify_all();
    }
}

}  // namespace kestrava
