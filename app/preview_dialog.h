// The preview: every entry the run would meet, its new name and what would happen to it, with
// a check box on each entry that would be renamed. "Переименовать" accepts the dialog, and the
// window then runs the rename leaving out the entries the user cleared; "Отмена" changes nothing.
#pragma once

#include <QDialog>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "run/run_choices.h"

class PreviewModel;
class QLabel;
class QPushButton;
class QTableView;

class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit PreviewDialog(QWidget* parent = nullptr);

    // Lists what a run over `directory` (bytes) with `masks` and `choices` would do, reading the
    // directory's names from `fs`; with `wholeTree`, over every folder below it too.
    void Load(kestrava::FileSystem& fs, const QByteArray& directory,
              std::span<const std::string_view> masks, const kestrava::RunChoices& choices,
              bool wholeTree = false);
    // The names of the entries the user cleared; over a tree, by folder.
    std::vector<std::string> LeftOut() const;
    std::map<std::string, std::vector<std::string>, std::less<>> LeftOutOfTree() const;

    PreviewModel* model;
    QTableView* table;
    QLabel* summary;
    QLabel* modeNote;      // what the album mode does; shown only in that mode
    QLabel* padNote;       // what "номер 01" does; shown only when it is chosen
    QLabel* portableNote;  // what names for a stick are; shown only when they are chosen
    QPushButton* checkAll;
    QPushButton* clearAll;
    QPushButton* renameButton;
    QPushButton* cancelButton;

private:
    void ShowSummary();

    int readError_ = 0;
    QByteArray directory_;
};
