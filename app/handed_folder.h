// A folder handed to the window from outside it: named on the command line, or dropped on the
// window from a file manager. Paths are raw bytes, as the file system holds them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

struct HandedFolder {
    QByteArray folder;  // absolute; for a file, the folder that holds it
    int error = 0;      // why the folder cannot be opened (errno), else 0
};

// The folder `path` names, relative to the process's current directory unless absolute; a file
// stands for the folder that holds it. The folder is opened once, to learn whether it can be read.
HandedFolder FolderOf(const QByteArray& path);

// The folder that dropped items stand for: the first item that is a local folder, or a local
// audio file (mp3, ogg, wav) standing for its folder; empty when none is (web addresses, other
// files, names that do not exist).
QByteArray DroppedFolder(const QList<QUrl>& urls);
