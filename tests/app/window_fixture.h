// Form1 opened in a directory, with a state directory of its own for the journals of its runs,
// and every box and dialog it shows recorded and answered by the test instead of a person.
#pragma once

#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Unit1.h"

namespace kestrava::testing {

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

class OpenWindow {
public:
    // The window starts in the process's current directory and keeps its journals under
    // `stateHome` (as $XDG_STATE_HOME).
    OpenWindow(const std::string& directory, const std::string& stateHome)
        : entered(Enter(directory, stateHome)) {
        form.SetBoxPresenter([this](QMessageBox& box) { Answer(box); });
        form.SetDialogPresenter([this](QDialog& dialog) {
            if (onDialog) {
                onDialog(dialog);
            }
        });
        form.show();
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

    // Captions of the buttons to press in the boxes to come, one per box; a box beyond the
    // list, or answered "", is closed as Esc would close it.
    std::deque<QString> answers;
    // Called with each dialog the window opens; it stays unanswered (rejected) unless this
    // accepts it.
    std::function<void(QDialog&)> onDialog;
    std::vector<ShownBox> boxes;

    bool entered;
    TForm1 form;

private:
    static bool Enter(const std::string& directory, const std::string& stateHome) {
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(stateHome));
        if (::chdir(directory.c_str()) != 0) {
            qFatal("cannot enter %s", directory.c_str());
        }
        return true;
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
