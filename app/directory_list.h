// The directory list: the path from "/" down to the current directory, one line per directory,
// then the current directory's subdirectories, indented by depth. Its lines live in one model
// (DirectoryLines), so that a directory of 100,000 subdirectories is shown, replaced and left in
// time proportional to its size.
//
// Paths are raw bytes (QByteArray) as the file system holds them; names are decoded for display
// only, so a directory whose name is not valid UTF-8 shows replacement marks and still opens.
#pragma once

#include <QByteArray>
#include <QListView>
#include <span>
#include <string_view>

#include "platform/file_system.h"
#include "platform/subdirectories.h"

class DirectoryLines;

// Whether `path` (raw bytes) names a directory, a symlink to one included.
bool IsDirectory(const QByteArray& path);

class DirectoryList : public QListView {
    Q_OBJECT

public:
    // Reads through the real file system; shows nothing until told where to be (ShowStart or
    // SetDirectory), so that what it should count is known before its first read.
    explicit DirectoryList(QWidget* parent = nullptr);

    // Shows the process's current directory, or its nearest existing parent.
    void ShowStart();

    // Reads directories through `fs` from now on, starting with the current one again.
    void SetFileSystem(kestrava::FileSystem& fs);

    // The current directory: absolute, no trailing "/" except for the root itself.
    const QByteArray& directory() const;

    // Makes `path` the current directory and emits directoryChanged(), unless it is current
    // already or is not a directory.
    void SetDirectory(const QByteArray& path);
    // Opens a line as a double-click or Enter does: moves to its directory, unless it is the
    // line of the current directory.
    void OpenLine(int row);
    // Reads the current directory's subdirectories again. Emits nothing, unless the directory
    // is gone: then the list moves to its nearest existing parent, as Revisit() says.
    void Rebuild();
    // Checks that the current directory is still there (one open, no reading) and, when it is
    // gone (its volume unmounted, it or a parent removed), moves to the nearest parent that
    // exists and emits directoryChanged() and directoryGone().
    void Revisit();

    int count() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // What a line shows.
    QString TextOfLine(int row) const;
    // The directory that a line stands for.
    QByteArray DirectoryOfLine(int row) const;
    // The row of the current directory's own line.
    int CurrentDirectoryRow() const;
    // Why the current directory could not be read to its end (errno), else 0. The list then
    // ends with a greyed line that says so.
    int readError() const;
    // Whether the subdirectories of a big directory are still being sorted, not shown yet.
    bool sorting() const;

    // Each read from now on also counts the entries these masks accept (as CountMatchingFiles
    // does): a window showing the count reads a big directory once. The masks must outlive
    // the list (MasksOf gives such).
    void SetCountedMasks(std::span<const std::string_view> masks);
    // What the read that made the current lines counted.
    const kestrava::MatchCount& matchCount() const { return matching_; }

signals:
    // The current directory changed (a line was opened, or SetDirectory moved the list).
    void directoryChanged();
    // The list left `gone`, which no longer exists, for its nearest existing parent.
    void directoryGone(const QByteArray& gone);
    // The user selected a line, with the mouse or the keyboard; a rebuild does not emit it.
    void lineSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Reads `directory`, or when it is gone its nearest existing parent, and shows it.
    void ShowNearestExisting(QByteArray directory);
    // Replaces the lines, the current directory's own line selected, without lineSelected().
    void Present(const QByteArray& directory, kestrava::Subdirectories found);

    kestrava::Subdirectories Read(const QByteArray& directory) const;

    kestrava::FileSystem* fs_;
    DirectoryLines* lines_;
    std::span<const std::string_view> countedMasks_;
    kestrava::MatchCount matching_;
    bool quiet_ = false;  // set while the list itself changes the selection
};
