// The volume picker: the mounted volumes a user would pick, linked to a directory list.
#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class DirectoryList;

struct Volume {
    QByteArray mountPoint;  // raw bytes, absolute
    QString label;          // how the picker shows it: mount point, and its name where it has one
};

// Whether a mount is one a user would pick: a real file system mounted on a directory, not a
// kernel interface (proc, sysfs, cgroup, devpts...) nor a system area such as /run or /dev.
bool IsUserVolume(const QByteArray& fileSystemType, const QByteArray& mountPoint);

// The user volumes mounted now, by mount point.
std::vector<Volume> MountedUserVolumes();

class VolumePicker : public QComboBox {
    Q_OBJECT

public:
    using VolumeSource = std::function<std::vector<Volume>()>;

    // Lists the user volumes mounted now, and again each time the list is opened.
    explicit VolumePicker(QWidget* parent = nullptr);

    // Replaces the volumes on offer.
    void SetVolumes(std::vector<Volume> volumes);
    // Where the volumes come from when the list is opened (MountedUserVolumes by default).
    void SetVolumeSource(VolumeSource source);

    // Opens the list, read afresh: a stick plugged in since the last look appears, one pulled
    // out disappears, and a directory list standing on a volume that went away moves to a
    // directory that exists.
    void showPopup() override;
    const std::vector<Volume>& volumes() const { return volumes_; }

    // Links the list: the picker follows its directory, and picking a volume moves it to that
    // volume's mount point or to the directory last opened on it since the program started.
    void SetDirectoryList(DirectoryList* list);

private:
    void FollowList();
    void Pick(int index);
    int VolumeHolding(const QByteArray& directory) const;

    VolumeSource source_ = MountedUserVolumes;
    std::vector<Volume> volumes_;
    QHash<QByteArray, QByteArray> lastDirectory_;  // mount point -> directory
    DirectoryList* list_ = nullptr;
};
