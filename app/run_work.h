// What a background run does on its thread, and what its closing box says once it is over:
// the run over one folder, or over a folder and every folder below it.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "closing_message.h"
#include "platform/file_system.h"
#include "run/forwarding_observer.h"
#include "run/run_choices.h"
#include "run/run_observer.h"
#include "run/run_report.h"
#include "run/tree_run.h"

class RunWork {
public:
    virtual ~RunWork() = default;
    // The run's thread: `observer` writes the journal and passes the news on to Listener's
    // observer.
    virtual void Run(kestrava::RunObserver& observer) = 0;
    // The observer the journal passes the run's news on to, given the one that shows the
    // progress and holds the stop.
    virtual kestrava::RunObserver& Listener(kestrava::RunObserver& progress) { return progress; }
    // Once the run is over: how many entries were renamed, and what the closing box says about
    // the run over `directory`.
    virtual std::size_t renamed() const = 0;
    virtual ClosingMessage Describe(const QByteArray& directory) const = 0;
};

// The entries of one folder.
class FolderWork final : public RunWork {
public:
    // `fs` and `masks` must outlive the run.
    FolderWork(kestrava::FileSystem& fs, std::string directoryPath,
               std::span<const std::string_view> masks, kestrava::RunChoices choices)
        : fs_(fs),
          directoryPath_(std::move(directoryPath)),
          masks_(masks),
          choices_(std::move(choices)) {}

    void Run(kestrava::RunObserver& observer) override;
    std::size_t renamed() const override { return report_.renamed(); }
    ClosingMessage Describe(const QByteArray& directory) const override {
        return DescribeRun(report_, directory);
    }

private:
    kestrava::FileSystem& fs_;
    std::string directoryPath_;
    std::span<const std::string_view> masks_;
    kestrava::RunChoices choices_;
    kestrava::RunReport report_;
};

// The entries of a folder and of every folder below it. Listens to the folders as the run is
// done with them, to name in the closing box those it could not read and the entries it could
// not rename; passes every other call on to the progress.
class TreeWork final : public RunWork, public kestrava::ForwardingObserver {
public:
    // `fs` and `masks` must outlive the run.
    TreeWork(kestrava::FileSystem& fs, std::string rootPath,
             std::span<const std::string_view> masks, kestrava::TreeRunChoices choices)
        : fs_(fs), rootPath_(std::move(rootPath)), masks_(masks), choices_(std::move(choices)) {}

    void Run(kestrava::RunObserver& observer) override;
    kestrava::RunObserver& Listener(kestrava::RunObserver& progress) override;
    std::size_t renamed() const override { return report_.renamed(); }
    ClosingMessage Describe(const QByteArray& directory) const override {
        return DescribeTreeRun(report_, unreadable_, notRenamed_, directory);
    }

    // Withheld from the progress: the folders' reports and problems, kept for the closing box.
    void FolderDone(std::string_view path, const kestrava::RunReport& report) override;
    void FolderSkipped(std::string_view path, kestrava::FolderProblem problem, int error) override;

private:
    kestrava::FileSystem& fs_;
    std::string rootPath_;
    std::span<const std::string_view> masks_;
    kestrava::TreeRunChoices choices_;
    kestrava::TreeReport report_;
    std::vector<UnreadableFolder> unreadable_;
    // The entries not renamed, each named by its path below the chosen folder; the first
    // kMostDetailLines of them.
    kestrava::RunReport notRenamed_;
};
