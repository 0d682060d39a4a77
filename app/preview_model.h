// What a rename run would do to each entry of a directory, as a table for the preview: the
// very run the start button performs, over an in-memory copy of the directory's names, so that
// the preview and the run cannot disagree. A row per entry, in the order the run meets them.
#pragma once

#include <QAbstractTableModel>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "memory_file_system.h"
#include "run_options.h"
#include "run_report.h"

class PreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The current name carries the check box of an entry that would be renamed.
    enum Column { CurrentName, NewName, Outcome, ColumnCount };

    explicit PreviewModel(QObject* parent = nullptr);

    // Reads the names of the directory at `directoryPath` from `source` and runs the rename over
    // a copy of them. Returns 0 or the errno that kept the directory from being read.
    int Load(kestrava::FileSystem& source, const std::string& directoryPath,
             std::span<const std::string_view> masks, const kestrava::RunOptions& options);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Checks or clears every entry that has a check box.
    void SetAllChecked(bool checked);
    // The names of the entries the user cleared: what the run is to leave alone.
    std::vector<std::string> LeftOut() const;
    // How many entries would be renamed, and how many have a check box.
    std::size_t willBeRenamed() const { return report_.renamed(); }
    std::size_t checkable() const { return report_.renamed() + report_.leftOut(); }

signals:
    // The check boxes changed, and with them what the run would do.
    void choiceChanged();

private:
    // The rename run over a fresh copy of the names, leaving out what the user cleared.
    kestrava::RunReport Preview();
    // Shows the run again after the user's choice changed.
    void Update();
    QString OutcomeText(int row) const;

    kestrava::MemoryFileSystem directory_;  // the names as read, never renamed
    std::string directoryPath_;
    std::vector<std::string_view> masks_;
    kestrava::RunOptions options_;
    kestrava::RunReport report_;
    std::vector<std::string_view> holders_;  // per row, the entry bearing or taking its new name
    std::set<std::string, std::less<>> leftOut_;
};
