// The count of a folder and every folder below it, made on another thread: a large library
// takes a while to walk, and the window answers meanwhile. A count asked for anew drops the one
// under way, which stops before its next folder.
//
// Each count has a thread of its own, joined once done (as the background run's is), so that
// every hand-over between the threads is one ThreadSanitizer sees; Qt's pooled threads hand
// their work over inside Qt, where it cannot.
#pragma once

#include <QObject>
#include <atomic>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "platform/file_system.h"
#include "run/tree_run.h"

class TreeCounter : public QObject {
    Q_OBJECT

public:
    explicit TreeCounter(QObject* parent = nullptr) : QObject(parent) {}
    // Counts still under way are stopped and waited for: they read through a file system the
    // owner may take away next.
    ~TreeCounter() override;

    // Counts the entries `masks` accept under `root` through `fs`, which must outlive this
    // object; `masks` must stay valid as long. counted() tells the number, unless another
    // count was asked for or the count dropped meanwhile.
    void Start(kestrava::FileSystem& fs, std::string root, std::span<const std::string_view> masks);
    // Drops the count under way, if any: its number is never told.
    void Drop();
    bool counting() const { return current_ != nullptr; }
    // No count, dropped ones included, is at work or waiting to be joined: none will tell more.
    bool idle() const { return counts_.empty(); }

signals:
    void counted(const kestrava::TreeCount& count);

private:
    struct Count {
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        kestrava::TreeCount result;  // once done
        std::thread thread;
    };

    // Joins the counts that are done, and tells the number of the one under way.
    void Collect();

    std::list<Count> counts_;  // the one under way, and dropped ones still at work
    Count* current_ = nullptr;
};
