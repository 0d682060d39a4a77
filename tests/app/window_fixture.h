// Form1 opened in a directory, as every window test opens it: every box and dialog it shows
// recorded and answered by the test instead of a person, and the directory list driven as a
// mouse would drive it.
#pragma once

#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "directory_list.h"
#include "preview_dialog.h"

// How long a test waits for what another thread or the event loop brings: Qt's 5 s is too short
// on a machine busy with sanitizer builds. A wait, not a speed limit: it ends as soon as it holds.
inline constexpr int kPatienceMs = 60'000;

namespace kestrava::testing {

// Lets the event loop run until the preview has read every folder.
inline void WaitUntilRead(const PreviewDialog& preview) {
    while (preview.reading()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// What a box showed, and which of its buttons the test pressed.
struct ShownBox {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QString details;
    QStringList buttons;  // captions, in the order the box lays them out
    QString defaultButton;
    QString escapeButton;
    QString pressed;  // empty: closed without a press
};

// Sets $XDG_STATE_HOME to `path` (unless empty) for as long as it lives, then puts back what it
// was: a later window of the same test program must not write into a directory since removed.
class StateHome {
public:
    explicit StateHome(const std::string& path)
        : set_(!path.empty()),
          had_(qEnvironmentVariableIsSet("XDG_STATE_HOME")),
          previous_(qgetenv("XDG_STATE_HOME")) {
        if (set_) {
            qputenv("XDG_STATE_HOME", QByteArray::fromStdString(path));
        }
    }
    ~StateHome() {
        if (set_ && had_) {
            qputenv("XDG_STATE_HOME", previous_);
        } else if (set_) {
            qunsetenv("XDG_STATE_HOME");
        }
    }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;

private:
    bool set_;
    bool had_;
    QByteArray previous_;
};

class OpenWindow {
public:
    // The window starts in the process's current directory and keeps its journals under
    // `stateHome` (as $XDG_STATE_HOME; empty: where the environment already says).
    // Given a `folder`, the window opens there, as `kestrava FOLDER` does.
    explicit OpenWindow(const std::string& directory, const std::string& stateHome = {},
                        const QByteArray& folder = {})
        : stateHome_(stateHome), entered(Enter(directory)), form(nullptr, folder) {
        form.SetBoxPresenter([this](QMessageBox& box) { Answer(box); });
        form.SetDialogPresenter([this](QDialog& dialog) {
            if (auto* preview = dynamic_cast<PreviewDialog*>(&dialog); preview && readPreview) {
                WaitUntilRead(*preview);
            }
            if (onDialog) {
                onDialog(dialog);
            }
        });
        form.show();
        // A box about a folder it could not open comes once the event loop runs.
        QCoreApplication::processEvents();
    }

    // Each presses its button and waits until a run it started has ended.
    void PressStart() {
        form.Button1->click();
        WaitForRun();
    }
    void PressPreview() {
        form.Button2->click();
        WaitForRun();
    }
    void WaitForRun() {
        while (form.running()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    QString Count() const { return form.Label2->text(); }
    // The whole count: where the room right of the volume picker takes a shorter one (a tree's),
    // the first line of its tooltip.
    QString WholeCount() const {
        const QString toolTip = form.Label2->toolTip();
        return toolTip.isEmpty() ? Count() : toolTip.section('\n', 0, 0);
    }
    QByteArray Directory() const { return form.DirectoryListBox1->directory(); }
    void ChooseType(const QString& text) { form.ComboBox1->setEditText(text); }

    // The line of the directory list that shows `text`, or -1.
    int LineOf(const QString& text) const {
        const DirectoryList* list = form.DirectoryListBox1;
        for (int line = 0; line < list->count(); ++line) {
            if (list->TextOfLine(line) == text) {
                return line;
            }
        }
        return -1;
    }
    void Click(int line) {
        QTest::mouseClick(form.DirectoryListBox1->viewport(), Qt::LeftButton, {}, CentreOf(line));
    }
    // What the window system sends for a double-click: press, release, double-click, release.
    void DoubleClick(int line) {
        QWidget* viewport = form.DirectoryListBox1->viewport();
        const QPoint centre = CentreOf(line);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre);
    }

    // Captions of the buttons to press in the boxes to come, one per box; a box beyond the
    // list, or answered "", is closed as Esc would close it.
    std::deque<QString> answers;
    // Called with each dialog the window opens; it stays unanswered (rejected) unless this
    // accepts it. A preview is called once it has read every folder, unless `readPreview` is
    // cleared.
    std::function<void(QDialog&)> onDialog;
    bool readPreview = true;
    std::vector<ShownBox> boxes;

    StateHome stateHome_;  // made before the window and undone after it
    bool entered;
    TForm1 form;

private:
    static bool Enter(const std::string& directory) {
        if (::chdir(directory.c_str()) != 0) {
            qFatal("cannot enter %s", directory.c_str());
        }
        return true;
    }

    QPoint CentreOf(int line) const {
        DirectoryList* list = form.DirectoryListBox1;
        const QModelIndex index = list->model()->index(line, 0);
        list->scrollTo(index);
        return list->visualRect(index).center();
    }

    // The caption without its shortcut marker ("&Да" is "Да").
    static QString Caption(const QAbstractButton* button) {
        return QString(button->text()).remove('&');
    }

    void Answer(QMessageBox& box) {
        ShownBox shown{box.icon(), box.windowTitle(), box.text(), box.detailedText(), {}, {}, {},
                       {}};
        for (QAbstractButton* button : box.buttons()) {
            shown.buttons << Caption(button);
        }
        shown.defaultButton = box.defaultButton() ? Caption(box.defaultButton()) : QString();
        shown.escapeButton = box.escapeButton() ? Caption(box.escapeButton()) : QString();
        const QString answer = answers.empty() ? QString() : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        for (QAbstractButton* button : box.buttons()) {
            if (!answer.isEmpty() && Caption(button) == answer) {
                shown.pressed = answer;
                button->click();
            }
        }
        boxes.push_back(shown);
    }
};

}  // namespace kestrava::testing
