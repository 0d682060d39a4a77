// The directory list: the path from "/" down to the current directory, one line per directory,
// then the current directory's subdirectories, indented by depth.
//
// Paths are raw bytes (QByteArray) as the file system holds them; names are decoded for display
// only, so a directory whose name is not valid UTF-8 shows replacement marks and still opens.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QListWidget>

// Whether `path` (raw bytes) names a directory, a symlink to one included.
bool IsDirectory(const QByteArray& path);

class DirectoryList : public QListWidget {
    Q_OBJECT

public:
    // Starts at the process's current directory.
    explicit DirectoryList(QWidget* parent = nullptr);

    // The current directory: absolute, no trailing "/" except for the root itself.
    const QByteArray& directory() const { return directory_; }

    // Makes `path` the current directory and emits directoryChanged(), unless it is current
    // already or is not a directory.
    void SetDirectory(const QByteArray& path);
    // Opens a line as a double-click or Enter does: moves to its directory, unless it is the
    // line of the current directory.
    void OpenLine(int row);
    // Reads the current directory's subdirectories again. Emits nothing.
    void Rebuild();

    // The directory that a line stands for.
    QByteArray DirectoryOfLine(int row) const;
    // The row of the current directory's own line.
    int CurrentDirectoryRow() const { return currentDirectoryRow_; }

signals:
    // The current directory changed (a line was opened, or SetDirectory moved the list).
    void directoryChanged();
    // The user selected a line, with the mouse or the keyboard; a rebuild does not emit it.
    void lineSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void AddLine(const QString& text, const QByteArray& path, int depth, bool open);

    QIcon openIcon_;
    QIcon closedIcon_;
    QByteArray directory_;
    int currentDirectoryRow_ = 0;
    bool quiet_ = false;  // set while the list itself changes the selection
};
