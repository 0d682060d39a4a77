// The lines of the directory list, held in one vector: the path from "/" down to the current
// directory, one line per directory, then its subdirectories sorted as a person reads them, and a
// greyed line when the directory could not be read. Replacing all lines costs a sort of the raw
// names; a name is decoded only when its line is drawn.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

#include "reading_order.h"
#include "subdirectories.h"

class DirectoryLines : public QAbstractListModel {
    Q_OBJECT

public:
    // How far a line is indented, as a depth in the tree (an int).
    static constexpr int kDepthRole = Qt::UserRole;

    DirectoryLines(QIcon openIcon, QIcon closedIcon, QObject* parent = nullptr);

    // Shows `directory` (absolute, normalized) with what was found in it.
    void Show(const QByteArray& directory, kestrava::Subdirectories found);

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

    QIcon openIcon_;
    QIcon closedIcon_;
    ReadingOrder readingOrder_;
    QByteArray directory_;
    QList<QByteArray> path_;            // the components of directory_, "/" not included
    kestrava::NameList names_;          // the subdirectories' raw names, as read
    std::vector<std::uint32_t> shown_;  // indices into names_, in shown order
    int readError_ = 0;
};
