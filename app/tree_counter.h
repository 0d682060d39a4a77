// The count of a folder and every folder below it, made on another thread: a large library
// takes a while to walk, and the window answers meanwhile. A count asked for anew drops the one
// under way, which stops before its next folder.
#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "file_system.h"
#include "tree_run.h"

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
    bool counting() const { return stop_ != nullptr; }

signals:
    void counted(const kestrava::TreeCount& count);

private:
    // The stop of the count under way; null when none is.
    std::shared_ptr<std::atomic<bool>> stop_;
};
