// The preview's reading on a thread of its own: the folders' names, their identities and (where
// the naming asks for them) their tags, and the first run over each folder's copy, so that the
// window repaints, moves and answers while a share answers slowly. Each folder is handed to the
// window's thread as soon as it is read. A reading dropped (the preview closed) stops before its
// next folder or entry and is joined once it has.
//
// Each reading has a thread of its own, joined once done, as the tree count's is: every hand-over
// between the threads goes through a mutex that ThreadSanitizer sees.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "preview_folder.h"
#include "run/run_choices.h"

// What a preview reads.
struct PreviewRequest {
    kestrava::FileSystem* fs = nullptr;   // must outlive the reading's owner
    std::string path;                     // the chosen folder
    std::vector<std::string_view> masks;  // their bytes must outlive the reading's owner
    kestrava::RunChoices choices;
    bool wholeTree = false;  // every folder below the chosen one too
    // Whatever `choices` points to (the tags) that the reading's owner may drop while a reading
    // it dropped still runs: held until the reading ends.
    std::shared_ptr<const void> keepAlive;
};

class PreviewReading : public QObject {
    Q_OBJECT

public:
    using Folders = std::vector<std::unique_ptr<PreviewFolder>>;
    // Folders read, in the order a run meets them.
    using FoldersRead = std::function<void(Folders folders)>;
    // The reading is over: 0, or the errno that kept the chosen folder from being read.
    using ReadingEnded = std::function<void(int error)>;

    explicit PreviewReading(QObject* parent = nullptr) : QObject(parent) {}
    // Readings still under way are stopped and waited for: they read through a file system the
    // owner may take away next.
    ~PreviewReading() override;

    // Starts reading `request` (dropping the reading under way); `read` and `ended` are called on
    // this object's thread unless the reading is dropped first.
    void Start(PreviewRequest request, FoldersRead read, ReadingEnded ended);
    // Drops the reading under way, if any: nothing more of it is told.
    void Drop();
    bool reading() const { return current_ != nullptr; }
    // No reading, dropped ones included, is at work or waiting to be joined.
    bool idle() const { return readings_.empty(); }

private:
    struct Reading {
        PreviewRequest request;
        std::atomic<bool> stop{false};
        std::mutex mutex;  // guards the three below
        Folders ready;
        bool done = false;
        int error = 0;
        std::thread thread;
    };

    // The reading's thread.
    static int Read(Reading& reading, const std::function<void()>& handOver);
    // Joins the readings that are done, and hands on what the current one has read.
    void Collect();

    std::list<Reading> readings_;  // the one under way, and dropped ones still at work
    Reading* current_ = nullptr;
    FoldersRead read_;
    ReadingEnded ended_;
};
