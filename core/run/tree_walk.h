// The walk over a folder and every folder below it, depth first, each folder's subfolders in
// the order of their bytes, and each folder after all of its subfolders, so that whatever is
// done to a folder's entries (its subfolders' names included) comes after the walk is through
// with them.
//
// Not entered: hidden folders (a name starting with "."), symlinks, folders of another file
// system (mount points) and a folder already met (the same device and inode, as a bind mount
// of a folder inside itself shows it); each hidden folder and each symlink to a folder is told
// to the visitor all the same. Each folder is read once, and the visit gets that listing: a
// file system need not give a folder's entries twice. The walk holds the listing of one folder
// per level on the way down (and of the subfolders it reads ahead), never a listing of the tree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "naming/name_list.h"
#include "platform/file_system.h"
#include "run/run_observer.h"

namespace kestrava {

class TreeVisitor {
public:
    virtual ~TreeVisitor() = default;
    // Asked before each folder is entered or visited; true ends the walk there.
    virtual bool StopRequested() { return false; }
    // Each entry name a folder's listing yields, "." and ".." left out, as the walk reads it;
    // then whether the listing went to its end (0) or what cut it short.
    virtual void Met(std::string_view name) { (void)name; }
    virtual void Listed(int error) { (void)error; }
    // The folder at `path` (relative to the chosen one, names joined by '/', "" for the chosen
    // one), open as `handle` in the walked file system, once the walk is done below it.
    // `listing` holds every entry name its one read yielded, "." and ".." left out, unsorted;
    // `handle` has been read already and must not be listed again.
    virtual void Visit(FileSystem& fs, int handle, std::string_view path,
                       const NameList& listing) = 0;
    // A folder the walk did not enter, or entered but could not read (its folders below are
    // then not met, and it is not visited); a hidden folder or a symlink to a folder (error 0).
    virtual void Skipped(std::string_view path, FolderProblem problem, int error) {
        (void)path, (void)problem, (void)error;
    }
};

// Walks the tree under `root`. 0, or the errno that kept `root` itself from being opened or
// read (then nothing is visited).
//
// Where each call waits for a server, a folder's subfolders are opened and read up to
// `readsInFlight` at once before the walk enters them (0: as many as the file system finds
// worth it, CallsWorthKeepingInFlight; 1: one at a time, as the walk reaches each). The visitor
// hears of each in the walk's order all the same.
int WalkTree(FileSystem& fs, const std::string& root, TreeVisitor& visitor,
             std::size_t readsInFlight = 0);

}  // namespace kestrava
