/*
 * Offers the mounted volumes in a combo box and keeps it in step with a directory list, in both
 * directions. MountedUserVolumes gathers and filters the mounts, and SetVolumes turns them into
 * items whose index equals their index in volumes_. A change of directory reaches FollowList,
 * which selects the volume holding it and remembers the directory; a user's choice reaches Pick,
 * which moves the list and then calls FollowList to show where it really stands.
 */
#include "volume_picker.h"

#include <QFile>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>

#include "directory_list.h"

namespace {

bool IsUnder(const QByteArray& path, const QByteArray& directory) {
    // The root needs its own case: "/" already ends in the slash that the general test looks for
    // after the directory.
    if (directory == "/") {
        return path.startsWith('/');
    }
    // The slash keeps "/media/usb2" from counting as under "/media/usb". The index is in range: a
    // path that starts with the directory but differs from it is longer.
    return path == directory || (path.startsWith(directory) && path[directory.size()] == '/');
}

}  // namespace

bool IsUserVolume(const QByteArray& fileSystemType, const QByteArray& mountPoint) {
    static const QSet<QByteArray> kernelInterfaces = {
        "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",     "nsfs",        "proc",     "pstore",   "ramfs",   "rpc_pipefs",
        "securityfs", "selinuxfs",   "sysfs",    "tracefs",
    };
    static const QByteArray systemAreas[] = {"/dev", "/proc", "/run", "/sys", "/snap"};
    if (kernelInterfaces.contains(fileSystemType) || !mountPoint.startsWith('/')) {
        return false;
    }
    return std::none_of(std::begin(systemAreas), std::end(systemAreas),
                        [&](const QByteArray& area) { return IsUnder(mountPoint, area); });
}

std::vector<Volume> MountedUserVolumes() {
    std::vector<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        const QByteArray mountPoint = QFile::encodeName(storage.rootPath());
        // Containers bind single files (/etc/hosts); only directories are volumes to open.
        if (!storage.isValid() || !IsUserVolume(storage.fileSystemType(), mountPoint) ||
            !IsDirectory(mountPoint)) {
            continue;
        }
        const QString name = storage.name();
        const QString label = name.isEmpty() || name == storage.rootPath()
                                  ? storage.rootPath()
                                  : storage.rootPath() + QStringLiteral(" (") + name + ')';
        volumes.push_back({mountPoint, label});
    }
    // Sorting comes first because std::unique drops only neighbours. A mount point mounted over
    // twice is then listed once.
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume& a, const Volume& b) { return a.mountPoint < b.mountPoint; });
    volumes.erase(
        std::unique(volumes.begin(), volumes.end(),
                    [](const Volume& a, const Volume& b) { return a.mountPoint == b.mountPoint; }),
        volumes.end());
    return volumes;
}

VolumePicker::VolumePicker(QWidget* parent) : QComboBox(parent) {
    // activated comes only from the user's choice, not from setCurrentIndex, so FollowList can
    // select an item without setting off Pick.
    connect(this, &QComboBox::activated, this, &VolumePicker::Pick);
    SetVolumes(source_());
}

void VolumePicker::SetVolumeSource(VolumeSource source) {
    source_ = std::move(source);
}

void VolumePicker::showPopup() {
    // The volumes are renewed before the list is revisited, so that a directory change caused by
    // Revisit is matched against the mounts of now.
    SetVolumes(source_());
    if (list_ != nullptr) {
        list_->Revisit();
    }
    QComboBox::showPopup();
}

void VolumePicker::SetVolumes(std::vector<Volume> volumes) {
    volumes_ = std::move(volumes);
    clear();
    for (const Volume& volume : volumes_) {
        addItem(volume.label);
    }
    // Refilling loses the selection, so it is worked out again from the list's directory.
    FollowList();
}

void VolumePicker::SetDirectoryList(DirectoryList* list) {
    if (list_ != nullptr) {
        // Without this the former list would go on moving the picker. The list is not owned and
        // must live as long as the picker uses it.
        disconnect(list_, nullptr, this, nullptr);
    }
    list_ = list;
    connect(list_, &DirectoryList::directoryChanged, this, &VolumePicker::FollowList);
    FollowList();
}

void VolumePicker::FollowList() {
    if (list_ == nullptr) {
        return;
    }
    const QByteArray& directory = list_->directory();
    const int holder = VolumeHolding(directory);
    // An index of -1, when no volume on offer holds the directory, leaves the picker with nothing
    // selected.
    setCurrentIndex(holder);
    if (holder >= 0) {
        lastDirectory_.insert(volumes_[holder].mountPoint, directory);
    }
}

void VolumePicker::Pick(int index) {
    if (list_ == nullptr || index < 0 || index >= static_cast<int>(volumes_.size())) {
        return;
    }
    const QByteArray& mountPoint = volumes_[index].mountPoint;
    // A copy, empty if the volume was not visited yet: moving the list can run FollowList, which
    // writes to this hash. A remembered directory that is gone gives way to the mount point.
    const QByteArray last = lastDirectory_.value(mountPoint);
    list_->SetDirectory(!last.isEmpty() && IsDirectory(last) ? last : mountPoint);
    // The list stays where it was when the volume cannot be opened: show that.
    FollowList();
}

// The volume with the longest mount point that holds the directory, or -1.
int VolumePicker::VolumeHolding(const QByteArray& directory) const {
    int holder = -1;
    for (int i = 0; i < static_cast<int>(volumes_.size()); ++i) {
        const QByteArray& mountPoint = volumes_[i].mountPoint;
        // Mounts nest, so the longest match wins: with "/" and "/home" mounted, "/home/music"
        // belongs to "/home".
        if (IsUnder(directory, mountPoint) &&
            (holder < 0 || mountPoint.size() > volumes_[holder].mountPoint.size())) {
            holder = i;
        }
    }
    return holder;
}
