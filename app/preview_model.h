// What a rename run would do to each entry of a directory, as a table for the preview: the
// very run the start button performs, over an in-memory copy of the directory's names, so that
// the preview and the run cannot disagree. A row per entry, in the order the run meets them.
// The folders come as they are read (PreviewReading), their rows added at the end.
//
// Over a tree, each folder's entries follow a row of their own folder, in the order the run
// meets the folders; the folder's check box chooses all of its entries at once.
#pragma once

#include <QAbstractTableModel>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "preview_folder.h"
#include "run/run_choices.h"
#include "run/run_report.h"

class PreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The current name carries the check box of an entry that would be renamed.
    enum Column { CurrentName, NewName, Outcome, ColumnCount };
    // Entries left out, by the path of their folder relative to the chosen one.
    using LeftOutByFolder = std::map<std::string, std::vector<std::string>, std::less<>>;

    explicit PreviewModel(QObject* parent = nullptr);
    ~PreviewModel() override;

    // Starts a new preview, empty, of a run with `masks` (whose bytes must outlive the model)
    // and `choices`; with `tree`, the folders' own rows are shown.
    void Begin(std::span<const std::string_view> masks, const kestrava::RunChoices& choices,
               bool tree);
    // Adds the rows of folders read, each already run once with the same masks and choices.
    void Add(std::vector<std::unique_ptr<PreviewFolder>> folders);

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
    LeftOutByFolder LeftOutOfTree() const;
    // How many entries the run would meet, how many it would rename, how many renames it would
    // ask for that the file system may refuse, and how many have a check box.
    std::size_t entries() const;
    std::size_t willBeRenamed() const;
    std::size_t mayBeRefused() const;
    std::size_t checkable() const;
    // Whether the row stands for a folder of a tree rather than an entry.
    bool IsFolderRow(int row) const;

signals:
    // The check boxes changed, and with them what the run would do.
    void choiceChanged();

private:
    using Folder = PreviewFolder;
    struct Row {
        std::size_t folder;
        std::size_t entry;  // kFolderLine: the folder's own row
    };
    static constexpr std::size_t kFolderLine = static_cast<std::size_t>(-1);

    // The rename run over a fresh copy of the folder's names, leaving out what the user cleared.
    void Preview(Folder& folder);
    // Adds to `rows` the rows of the folders from `first` on.
    void Lay(std::size_t first, std::vector<Row>& rows) const;
    // Shows the folder's run again after the user's choice changed.
    void Update(Folder& folder);
    // Leaves out every entry the folder's run would rename, until none would be.
    void ClearAll(Folder& folder);
    // What would happen to the entry, then what making its name portable changed.
    QString OutcomeText(const Folder& folder, std::size_t entry) const;
    QString FateText(const Folder& folder, std::size_t entry) const;
    QVariant FolderData(const Folder& folder, int column, int role) const;

    std::vector<std::unique_ptr<Folder>> folders_;
    std::vector<Row> rows_;
    bool tree_ = false;  // folder rows are shown
    std::vector<std::string_view> masks_;
    kestrava::RunChoices choices_;
};
