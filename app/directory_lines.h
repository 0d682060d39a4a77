// The lines of the directory list, held in one vector: the path from "/" down to the current
// directory, one line per directory, then its subdirectories sorted as a person reads them, and a
// greyed line when the directory could not be read. A name is decoded only when its line is drawn.
//
// Sorting many names as a person reads them takes the collator a while (about 1 µs a name), so
// a directory of more than kSortedAtOnce subdirectories shows its path lines at once and its
// subdirectories a moment later, sorted on another thread; the window is never held up by it.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/subdirectories.h"
#include "reading_order.h"

class DirectoryLines : public QAbstractListModel {
    Q_OBJECT

public:
    // How far a line is indented, as a depth in the tree (an int).
    static constexpr int kDepthRole = Qt::UserRole;
    // Up to this many subdirectories are sorted before Show returns.
    static constexpr std::size_t kSortedAtOnce = 5'000;

    DirectoryLines(QIcon openIcon, QIcon closedIcon, QObject* parent = nullptr);

    // Shows `directory` (absolute, normalized) with what was found in it; its subdirectories
    // once sorted.
    void Show(const QByteArray& directory, kestrava::Subdirectories found);
    // Whether the subdirectories are still being sorted (not shown yet).
    bool sorting() const { return sorting_; }

    const QByteArray& directory() const { return directory_; }
    int CurrentDirectoryRow() const { return static_cast<int>(path_.size()); }
    // The directory a line stands for; empty for the line saying the directory is unreadable.
    QByteArray DirectoryOfLine(int row) const;
    // Why the current directory could not be read to its end (errno), else 0.
    int readError() const { return readError_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int FirstSubdirectoryRow() const { return CurrentDirectoryRow() + 1; }
    bool IsErrorLine(int row) const;

    // The name a subdirectory's line shows, raw.
    std::string_view NameOfLine(int row) const;
    // Sorts `names` on another thread and shows them when done, unless another directory has
    // been shown meanwhile.
    void SortLater(kestrava::NameList names);
    void ShowSorted(kestrava::NameList names, std::vector<std::uint32_t> shown);

    QIcon openIcon_;
    QIcon closedIcon_;
    ReadingOrder readingOrder_;
    QByteArray directory_;
    QList<QByteArray> path_;            // the components of directory_, "/" not included
    kestrava::NameList names_;          // the subdirectories' raw names, as read
    std::vector<std::uint32_t> shown_;  // indices into names_, in shown order
    int readError_ = 0;
    bool sorting_ = false;
    std::uint64_t shows_ = 0;  // counts Show calls, so that a late sort knows it is stale
};
