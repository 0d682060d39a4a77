#include "run/tag_reading.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace kestrava {
namespace {

// Below this many entries a thread costs more than it saves.
constexpr std::size_t kEntriesPerThread = 64;
// Past a few readers the disk, not the parsing, sets the pace.
constexpr unsigned kMostThreads = 4;

}  // namespace

std::vector<EntryTags> ReadTagsOf(const TagSource& source, const NameList& names,
                                  std::span<const std::size_t> which) {
    std::vector<EntryTags> tags(which.size());
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto readSome = [&] {
        try {
            for (std::size_t i = next++; i < which.size(); i = next++) {
                if (!source.Read(names[which[i]], tags[i])) {
                    tags[i] = {};
                }
            }
        } catch (...) {
            // Stop the others too, and hand the failure (std::bad_alloc) to the caller.
            next = which.size();
            const std::lock_guard lock(failureLock);
            failure = std::current_exception();
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>({std::max(std::thread::hardware_concurrency(), 1U), kMostThreads,
                               which.size() / kEntriesPerThread + 1}) -
        1;
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(readSome);
        } catch (const std::system_error&) {
            break;  // no thread to spare: those there are read it all
        }
    }
    readSome();
    threads.clear();  // joins
    if (failure) {
        std::rethrow_exception(failure);
    }
    return tags;
}

}  // namespace kestrava
