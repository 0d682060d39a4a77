// What a screen reader hears: the window's controls read through QAccessible, as assistive
// technology reads them. On Linux Qt gives a combo box its value as the name and its label
// through a relation (the group box around it), so what is heard is the name, the labels and the
// description together.
#include <unistd.h>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "Unit1.h"
#include "temp_directory.h"
#include "window_fixture.h"
#include "window_language.h"

using kestrava::testing::OpenWindow;
using kestrava::testing::TempDirectory;

namespace {

// One Cyrillic letter is enough, so mixed text such as "mp3, формат файлов" passes. Empty text
// gives false, which is how a control with nothing to say is caught.
bool HasCyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// The name, the labels and the description, as a screen reader speaks them.
QString Heard(QAccessibleInterface* control) {
    // The order of the parts is name, labels, description, and the expected texts in
    // controlNames_data are spelled in that order.
    QStringList parts{control->text(QAccessible::Name)};
    for (const auto& [label, relation] : control->relations(QAccessible::Label)) {
        parts << label->text(QAccessible::Name);
    }
    parts << control->text(QAccessible::Description);
    // Empty parts go before the join; otherwise a control with a name but no description would be
    // heard with a trailing ", ". A null QString compares equal to an empty one, so both kinds are
    // removed.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// Form1 opened in a directory of two mp3 files.
class NamedWindow {
public:
    // Passing the directory through WithTwoFiles puts the files in place before the window opens
    // on it, so the first count already finds them.
    NamedWindow() : window(WithTwoFiles(directory)) {}
    // The body runs before the members are destroyed, so the process is no longer inside the
    // temporary directory when that is torn down.
    ~NamedWindow() { static_cast<void>(::chdir("/")); }

    // Gives null when the form has no widget of that name. Qt keeps ownership of the interface, so
    // callers must not delete it.
    QAccessibleInterface* Of(const char* objectName) const {
        QWidget* widget = form.findChild<QWidget*>(QString::fromLatin1(objectName));
        return widget == nullptr ? nullptr : QAccessible::queryAccessibleInterface(widget);
    }

    // The declaration order matters: directory is built first because window opens in it, and form
    // refers into window. Destruction runs the other way, so the window goes before its directory.
    TempDirectory directory;
    OpenWindow window;
    TForm1& form = window.form;

private:
    // Static, because it runs while window is not yet constructed and may touch nothing but the
    // directory handed to it.
    static const std::string& WithTwoFiles(TempDirectory& directory) {
        directory.AddFile("01 - Intro.mp3");
        directory.AddFile("02 - Rain.mp3");
        return directory.path();
    }
};

}  // namespace

// QTest runs initTestCase once before the tests, so every window below is built with the Russian
// texts installed. controlNames runs once for each row of controlNames_data, and each run opens
// its own NamedWindow, so nothing a test changes reaches the next.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // Russian, as the program shows by default.
    void initTestCase() { InstallWindowLanguage(QLocale(QLocale::Russian)); }
    void controlNames_data() {
        // The column names and types must match the QFETCH lines in controlNames, which look them
        // up by name at run time.
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("heard");
        const auto row = [](const char* what, const char* control, QAccessible::Role role,
                            const QString& heard) {
            QTest::newRow(what) << QByteArray(control) << role << heard;
        };
        row("volume picker", "DriveComboBox1", QAccessible::ComboBox,
            QStringLiteral("/, Том: диск или раздел, на котором лежит папка"));
        // The 2 stands for the two mp3 files that NamedWindow puts in its directory; adding a file
        // there changes this row.
        row("count", "Label2", QAccessible::StaticText,
            QStringLiteral("Число файлов выбранного типа: 2"));
        row("directory list", "DirectoryListBox1", QAccessible::List,
            QStringLiteral("Папка, Путь от корня до открытой папки и её подпапки; Enter открывает "
                           "выбранную строку"));
        row("start button", "Button1", QAccessible::Button,
            QStringLiteral("Вперед!!!, Переименовать файлы выбранного типа в открытой папке"));
        // All three parts appear here: the value "mp3" as the name, the title of GroupBox2 as the
        // label, then the description. A new title for that group therefore has to be changed in
        // this row, in the one for CheckBox3 and in the group's own.
        row("type list", "ComboBox1", QAccessible::ComboBox,
            QStringLiteral("mp3, формат файлов, Какие файлы считать и переименовывать: mp3, ogg, "
                           "wav, все аудио или все файлы"));
        row("subfolders box", "CheckBox3", QAccessible::CheckBox,
            QStringLiteral("С подпапками, формат файлов, Файлы выбранного типа считаются и "
                           "переименовываются во всей папке с её подпапками; скрытые папки, "
                           "ссылки и другие тома не затрагиваются"));
        row("type group", "GroupBox2", QAccessible::Grouping, QStringLiteral("формат файлов"));
        row("%20 option", "CheckBox1", QAccessible::CheckBox,
            QStringLiteral("Заменять %20 пробелом, отчистить от символов, Каждое %20 в имени "
                           "файла станет пробелом"));
        row("album mode", "CheckBox2", QAccessible::CheckBox,
            QStringLiteral("Убирать только номер дорожки, отчистить от символов, Из каждого имени "
                           "уходит лишь номер дорожки, узнанный по именам всей папки; где папка "
                           "оставляет сомнение, читаются теги файла"));
        row("portable box", "CheckBox4", QAccessible::CheckBox,
            QStringLiteral("Делать имена для флешки, отчистить от символов, Каждое новое имя "
                           "станет таким, какое примут FAT, exFAT и Windows: символы, которых они "
                           "не берут, заменяются; имя, которое там совпало бы с другим, не "
                           "даётся"));
        row("pad box", "PadNumbersBox", QAccessible::CheckBox,
            QStringLiteral("Выравнивать номера дорожек, отчистить от символов, Номер дорожки, "
                           "узнанный по именам всей папки, остаётся и пишется с нулями впереди до "
                           "ширины самого большого номера папки, но не меньше чем двумя цифрами; "
                           "всё после "
                           "номера остаётся как было"));
        row("preview button", "Button2", QAccessible::Button,
            QStringLiteral("Просмотр переименования, отчистить от символов, Показать, что "
                           "станет с каждым файлом, и выбрать, какие переименовать"));
        row("option group", "GroupBox1", QAccessible::Grouping,
            QStringLiteral("отчистить от символов"));
        row("link", "Label1", QAccessible::StaticText,
            QStringLiteral("Сайт программы, Ссылка: Enter открывает сайт в браузере"));
        row("progress", "ProgressBar1", QAccessible::ProgressBar,
            QStringLiteral("Ход переименования"));
        row("status bar", "StatusBar1", QAccessible::StatusBar, QStringLiteral("Строка состояния"));
    }
    void controlNames() {
        QFETCH(QByteArray, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, heard);
        NamedWindow window;
        QAccessibleInterface* named = window.Of(control.constData());
        // Stops the test before the null pointer is used below and reports which object name was
        // not found.
        QVERIFY2(named != nullptr, control.constData());
        QCOMPARE(named->role(), role);
        QCOMPARE(Heard(named), heard);
    }

    // Whatever the window holds, a control a reader lands on is named in Russian: a control added
    // later without a name fails here.
    void everyControlIsNamedInRussian() {
        NamedWindow window;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window.form);
        QVERIFY(root != nullptr);
        // Taking from the front and adding at the back walks the accessibility tree level by
        // level, starting at the form.
        QList<QAccessibleInterface*> pending{root};
        int controls = 0;
        while (!pending.isEmpty()) {
            QAccessibleInterface* node = pending.takeFirst();
            // The cast gives null for interfaces that stand for no widget. Skipping here also
            // skips everything beneath the node, as its children have not been queued yet.
            const auto* widget = qobject_cast<const QWidget*>(node->object());
            // Lines, cells and the parts of a control belong to that control and speak its items.
            if (widget == nullptr || widget->window() != &window.form) {
                continue;
            }
            // Children are queued before the node itself is judged, so the controls inside a
            // container that is passed over below are still visited.
            for (int child = 0; child < node->childCount(); ++child) {
                pending << node->child(child);
            }
            // Containers that only hold the controls are not announced.
            if (node == root || node->role() == QAccessible::Client || !widget->isVisible() ||
                widget->objectName().startsWith(QStringLiteral("qt_"))) {
                continue;
            }
            ++controls;
            QVERIFY2(HasCyrillic(Heard(node)),
                     qPrintable(widget->objectName() + " is heard without Russian: \"" +
                                Heard(node) + "\""));
        }
        // Without this floor the test would pass if the walk found no controls at all. It is a
        // lower bound, so adding controls does not break it.
        QVERIFY(controls >= 11);
    }

    // The count is spoken with its meaning, and follows the type.
    void countNameFollowsTheType() {
        NamedWindow window;
        // The file arrives after the window has opened, so the expected 3 (two mp3 files and
        // notes.txt) needs a fresh look at the directory when the type changes. The check follows
        // at once, so the label has to be up to date when setEditText returns.
        window.directory.AddFile("notes.txt");
        window.form.ComboBox1->setEditText(QStringLiteral("все файлы"));
        QCOMPARE(window.Of("Label2")->text(QAccessible::Name),
                 QStringLiteral("Число файлов выбранного типа: 3"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
