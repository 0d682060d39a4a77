// The preview: every entry the run would meet, its new name and what would happen to it, with
// a check box on each entry that would be renamed. "Переименовать" accepts the dialog, and the
// window then runs the rename leaving out the entries the user cleared; "Отмена" changes nothing.
//
// The dialog opens at once and its rows come as the folders are read on another thread, with
// how many files are still being read; "Переименовать" waits for the last of them. Closed
// (Esc, "Отмена", the window's close button), it drops the reading at once.
#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "run/run_choices.h"

class PreviewModel;
class PreviewReading;
class QLabel;
class QPushButton;
class QTableView;

class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    // Reads through `reading`, which outlives the dialog and waits for what it dropped.
    explicit PreviewDialog(PreviewReading& reading, QWidget* parent = nullptr);
    // Reads through a reading of its own, waited for when the dialog goes.
    explicit PreviewDialog(QWidget* parent = nullptr);
    ~PreviewDialog() override;

    // Starts listing what a run over `directory` (bytes) with `masks` and `choices` would do,
    // reading the directory's names from `fs`; with `wholeTree`, over every folder below it
    // too. `expectedEntries` (the window's last count) tells how many are still to be read;
    // `keepAlive` holds what `choices` points to for as long as the reading may use it.
    void Load(kestrava::FileSystem& fs, const QByteArray& directory,
              std::span<const std::string_view> masks, const kestrava::RunChoices& choices,
              bool wholeTree = false, std::size_t expectedEntries = 0,
              std::shared_ptr<const void> keepAlive = {});
    // Whether folders are still being read.
    bool reading() const { return reading_; }
    // The names of the entries the user cleared; over a tree, by folder.
    std::vector<std::string> LeftOut() const;
    std::map<std::string, std::vector<std::string>, std::less<>> LeftOutOfTree() const;

    PreviewModel* model;
    QTableView* table;
    QLabel* summary;
    QLabel* readingNote;   // how many files are still being read; hidden once all are
    QLabel* modeNote;      // what the album mode does; shown only in that mode
    QLabel* padNote;       // what "номер 01" does; shown only when it is chosen
    QLabel* portableNote;  // what names for a stick are; shown only when they are chosen
    QPushButton* checkAll;
    QPushButton* clearAll;
    QPushButton* renameButton;
    QPushButton* cancelButton;

signals:
    // The last folder has been read, or the chosen one could not be.
    void readingEnded();

protected:
    // However the dialog closes, its reading is dropped.
    void done(int result) override;

private:
    // Lets the rows of folders among `first`…`last` reach over the new name's column.
    void SpanFolderRows(int first, int last);
    void EndReading(int error);
    void ShowSummary();

    PreviewReading* readings_;
    bool reading_ = false;
    std::size_t expectedEntries_ = 0;
    int readError_ = 0;
    QByteArray directory_;
};
