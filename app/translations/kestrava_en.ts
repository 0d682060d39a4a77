<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>DirectoryLines</name>
    <message>
        <source>(не удалось прочитать: %1)</source>
        <translation>(could not be read: %1)</translation>
    </message>
    <message>
        <source>Не удалось прочитать папку %1: %2</source>
        <translation>Could not read the folder %1: %2</translation>
    </message>
</context>
<context>
    <name>FileCount</name>
    <message numerus="yes">
        <source>%n файлов</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 в %n папках</source>
        <translation>
            <numerusform>%1 in %n folder</numerusform>
            <numerusform>%1 in %n folders</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PreviewDialog</name>
    <message>
        <source>Отметить все</source>
        <translation>Check all</translation>
    </message>
    <message>
        <source>Снять все</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>Просмотр</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Что станет с каждым файлом</source>
        <translation>What will become of each file</translation>
    </message>
    <message>
        <source>Сколько файлов будет переименовано</source>
        <translation>How many files will be renamed</translation>
    </message>
    <message>
        <source>Отметить все файлы</source>
        <translation>Check all files</translation>
    </message>
    <message>
        <source>Снять отметки со всех файлов</source>
        <translation>Clear the checks of all files</translation>
    </message>
    <message>
        <source>Переименовать</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Переименовать отмеченные файлы</source>
        <translation>Rename the checked files</translation>
    </message>
    <message>
        <source>Закрыть, ничего не меняя</source>
        <translation>Close without changing anything</translation>
    </message>
    <message>
        <source>Просмотр: %1</source>
        <translation>Preview: %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать папку %1: %2.</source>
        <translation>Could not read the folder %1: %2.</translation>
    </message>
    <message>
        <source>Будут переименованы: %1 из %2.</source>
        <translation>To be renamed: %1 of %2.</translation>
    </message>
    <message>
        <source>Что делает режим «только номер»</source>
        <translation>What the “number only” mode does</translation>
    </message>
    <message>
        <source>Только номер: из каждого имени уходит лишь номер дорожки, узнанный по именам всей папки; где папка оставляет сомнение, читаются теги файла. Где имя остаётся или меняется не так, как обычно, столбец «Что будет» говорит почему.</source>
        <translation>Number only: each name loses just the track number that the names of the whole folder show; where the folder leaves a doubt, the file&apos;s tags are read. Where a name stays or changes otherwise than usual, the “What happens” column says why.</translation>
    </message>
    <message>
        <source>Просмотр: %1 с подпапками</source>
        <translation>Preview: %1 with subfolders</translation>
    </message>
    <message>
        <source>Могут быть не переименованы: %1.</source>
        <translation>May not be renamed: %1.</translation>
    </message>
    <message>
        <source>Что делает выбор «для флешки»</source>
        <translation>What the “for USB sticks” choice does</translation>
    </message>
    <message>
        <source>Номер 01: номер дорожки, узнанный по именам всей папки, остаётся и пишется с нулями впереди до ширины самого большого номера папки (01 … 12, 001 … 120), так что файлы идут по порядку при любой сортировке по имени; всё после номера остаётся как было. Где номер остаётся как есть, столбец «Что будет» говорит почему.</source>
        <translation>Number 01: the track number learnt from the names of the whole folder stays, written with zeros in front to the width of the folder’s largest number (01 … 12, 001 … 120), so that the files come in order wherever names are sorted; everything after the number stays as it was. Where a number stays as it is, the “What happens” column says why.</translation>
    </message>
    <message>
        <source>Что делает выбор «номер 01»</source>
        <translation>What the “number 01” choice does</translation>
    </message>
    <message>
        <source>Для флешки: новые имена станут такими, какие примут FAT, exFAT и Windows, а имя, которое они уже берут, останется как есть. Где от имени ничего бы не осталось, запрещённые знаки заменяются похожими: «???.mp3» станет «？？？.mp3». Что изменено в имени, говорит столбец «Что будет». Имя, которое там совпало бы с другим, не даётся.</source>
        <translation>For USB sticks: the new names become ones that FAT, exFAT and Windows accept, and a name they already take stays as it is. Where nothing of a name would be left, the refused characters become look-alikes: “???.mp3” becomes “？？？.mp3”. The “What happens” column says what was changed in each. A name that would clash with another there is not given.</translation>
    </message>
    <message>
        <source>Сколько файлов ещё читается</source>
        <translation>How many files are still being read</translation>
    </message>
    <message>
        <source>Ещё читаются: %1…</source>
        <translation>Still reading: %1…</translation>
    </message>
    <message>
        <source>Ещё читаются папки…</source>
        <translation>Still reading folders…</translation>
    </message>
</context>
<context>
    <name>PreviewModel</name>
    <message>
        <source>будет переименован</source>
        <translation>will be renamed</translation>
    </message>
    <message>
        <source>уже чистое</source>
        <translation>already clean</translation>
    </message>
    <message>
        <source>оставлен как есть</source>
        <translation>left as it is</translation>
    </message>
    <message>
        <source>не будет переименован: это имя уже носит «%1»</source>
        <translation>will not be renamed: “%1” already bears this name</translation>
    </message>
    <message>
        <source>не будет переименован: это имя получит «%1»</source>
        <translation>will not be renamed: “%1” gets this name</translation>
    </message>
    <message>
        <source>не будет переименован: %1</source>
        <translation>will not be renamed: %1</translation>
    </message>
    <message>
        <source>Уходит больше, чем номер дорожки: проверьте новое имя.</source>
        <translation>More than a track number goes: check the new name.</translation>
    </message>
    <message>
        <source>Имя сейчас</source>
        <translation>Name now</translation>
    </message>
    <message>
        <source>Новое имя</source>
        <translation>New name</translation>
    </message>
    <message>
        <source>Что будет</source>
        <translation>What happens</translation>
    </message>
    <message>
        <source>будет переименован: %1</source>
        <translation>will be renamed: %1</translation>
    </message>
    <message>
        <source>имя остаётся: %1</source>
        <translation>name stays: %1</translation>
    </message>
    <message>
        <source>папку не удалось прочитать: %1</source>
        <translation>folder could not be read: %1</translation>
    </message>
    <message>
        <source>папка: будут переименованы %1 из %2</source>
        <translation>folder: %1 of %2 will be renamed</translation>
    </message>
    <message>
        <source>может быть не переименован: %1</source>
        <translation>may not be renamed: %1</translation>
    </message>
    <message>
        <source>не будет переименован: на флешке это имя получит «%1»</source>
        <translation>will not be renamed: on a USB stick “%1” gets this name</translation>
    </message>
    <message>
        <source>не будет переименован: на флешке это имя уже занято</source>
        <translation>will not be renamed: on a USB stick this name is already taken</translation>
    </message>
    <message>
        <source>не будет переименован: на флешке это имя уже носит «%1»</source>
        <translation>will not be renamed: on a USB stick “%1” already bears this name</translation>
    </message>
    <message>
        <source>на флешке одно имя с «%1»</source>
        <translation>one name with “%1” on a USB stick</translation>
    </message>
</context>
<context>
    <name>ReasonText</name>
    <message>
        <source>оставлено по выбору</source>
        <translation>left out by choice</translation>
    </message>
    <message>
        <source>не дошла очередь: переименование остановлено</source>
        <translation>not reached: the renaming was stopped</translation>
    </message>
    <message>
        <source>файл с новым именем уже есть</source>
        <translation>a file with the new name exists</translation>
    </message>
    <message>
        <source>новое имя начиналось бы с точки и скрыло бы файл</source>
        <translation>the new name would start with a dot and hide the file</translation>
    </message>
    <message>
        <source>новое имя было бы пустым, «.» или «..»</source>
        <translation>the new name would be empty, “.” or “..”</translation>
    </message>
    <message>
        <source>система отказала в переименовании (%1: %2)</source>
        <translation>the system refused the rename (%1: %2)</translation>
    </message>
    <message>
        <source>оставлено: это журнал самого переименования</source>
        <translation>left out: this is the renaming&apos;s own journal</translation>
    </message>
    <message>
        <source>это журнал самого переименования</source>
        <translation>this is the renaming&apos;s own journal</translation>
    </message>
    <message>
        <source>только номер: сторона %1, дорожка %2</source>
        <translation>only the track number: side %1, track %2</translation>
    </message>
    <message>
        <source>только номер: диск %1, дорожка %2</source>
        <translation>only the track number: disc %1, track %2</translation>
    </message>
    <message>
        <source>только номер дорожки %1</source>
        <translation>only the track number %1</translation>
    </message>
    <message>
        <source>нет номера дорожки</source>
        <translation>no track number</translation>
    </message>
    <message>
        <source>не подходит к нумерации папки</source>
        <translation>does not fit the folder&apos;s numbering</translation>
    </message>
    <message>
        <source>оставлено по тегу названия</source>
        <translation>kept by the title tag</translation>
    </message>
    <message>
        <source>оставлено по тегу исполнителя</source>
        <translation>kept by the artist tag</translation>
    </message>
    <message>
        <source>номер подтверждён тегом номера дорожки</source>
        <translation>confirmed by the track number tag</translation>
    </message>
    <message>
        <source>изменилось бы снова при втором запуске</source>
        <translation>would change again on a second run</translation>
    </message>
    <message>
        <source>эта файловая система может отказать в переименовании любой папки (fusefat отказывает)</source>
        <translation>this file system may refuse to rename any folder (fusefat does)</translation>
    </message>
    <message>
        <source>один в папке, нумерацию узнать не из чего</source>
        <translation>alone in its folder, no numbering to learn</translation>
    </message>
    <message>
        <source>без символов, которых не берёт FAT</source>
        <translation>without the characters FAT refuses</translation>
    </message>
    <message>
        <source>без %1</source>
        <translation>without %1</translation>
    </message>
    <message>
        <source>без управляющих символов</source>
        <translation>without control characters</translation>
    </message>
    <message>
        <source>без точек и пробелов в конце</source>
        <translation>without dots and spaces at the end</translation>
    </message>
    <message>
        <source>«_» после имени устройства</source>
        <translation>“_” after a device name</translation>
    </message>
    <message>
        <source>укорочено до 255 знаков</source>
        <translation>shortened to 255 characters</translation>
    </message>
    <message>
        <source>на флешке новое имя совпало бы с другим</source>
        <translation>on a USB stick the new name would clash with another</translation>
    </message>
    <message>
        <source>для флешки: %1</source>
        <translation>for USB sticks: %1</translation>
    </message>
    <message>
        <source>имя не в UTF-8: флешка может его не принять</source>
        <translation>the name is not UTF-8: a USB stick may refuse it</translation>
    </message>
    <message>
        <source>«%1»</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>другая программа тем временем переместила или удалила его</source>
        <translation>another program moved or removed it meanwhile</translation>
    </message>
    <message>
        <source>сторона %1, номер дорожки %2 выровнен</source>
        <translation>side %1, track number %2 padded</translation>
    </message>
    <message>
        <source>диск %1, номер дорожки %2 выровнен</source>
        <translation>disc %1, track number %2 padded</translation>
    </message>
    <message>
        <source>номер дорожки %1 выровнен</source>
        <translation>track number %1 padded</translation>
    </message>
    <message>
        <source>«_»: иначе имя было бы пустым</source>
        <translation>“_”, as the name would be empty</translation>
    </message>
    <message>
        <source>похожие знаки там, где иначе ничего бы не осталось (？ вместо ?)</source>
        <translation>look-alikes where nothing else would be left (？ for ?)</translation>
    </message>
    <message>
        <source>буквы со значками (é, ё) записаны одним знаком</source>
        <translation>letters with marks (é, ё) written as one character</translation>
    </message>
</context>
<context>
    <name>RunMessage</name>
    <message>
        <source>… и ещё %1</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Готово!!!</source>
        <translation>Done!!!</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Переименовано: %1, оставлено по выбору: %2.</source>
        <translation>Renamed: %1, left out by choice: %2.</translation>
    </message>
    <message>
        <source>Не удалось прочитать папку %1: %2.</source>
        <translation>Could not read the folder %1: %2.</translation>
    </message>
    <message>
        <source>Переименовано: %1, не переименовано: %2.</source>
        <translation>Renamed: %1, not renamed: %2.</translation>
    </message>
    <message>
        <source>Оставлено по выбору: %1.</source>
        <translation>Left out by choice: %1.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Остановлено.</source>
        <translation>Stopped.</translation>
    </message>
    <message>
        <source>Не дошла очередь: %1.</source>
        <translation>Not reached: %1.</translation>
    </message>
    <message>
        <source>Пройдено папок: %1.</source>
        <translation>Folders gone through: %1.</translation>
    </message>
    <message>
        <source>Переименовано: %1, уже чистых: %2, не переименовано: %3.</source>
        <translation>Renamed: %1, already clean: %2, not renamed: %3.</translation>
    </message>
    <message>
        <source>Не зайдено в папки других томов и уже пройденные: %1.</source>
        <translation>Folders not entered (other volumes, or met before): %1.</translation>
    </message>
    <message>
        <source>Не удалось прочитать папки: %1.</source>
        <translation>Folders that could not be read: %1.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Kestrava v2.0</source>
        <translation>Kestrava v2.0</translation>
    </message>
    <message>
        <source>0 файлов</source>
        <translation>0 files</translation>
    </message>
    <message>
        <source>Вперед!!!</source>
        <translation>Go!!!</translation>
    </message>
    <message>
        <source>формат файлов</source>
        <translation>file format</translation>
    </message>
    <message>
        <source>все аудио</source>
        <translation>all audio</translation>
    </message>
    <message>
        <source>все файлы</source>
        <translation>all files</translation>
    </message>
    <message>
        <source>отчистить от символов</source>
        <translation>clean of characters</translation>
    </message>
    <message>
        <source>Просмотр…</source>
        <translation>Preview…</translation>
    </message>
    <message>
        <source>Показать, что станет с каждым файлом, и выбрать, какие переименовать</source>
        <translation>Show what will become of each file, and choose which to rename</translation>
    </message>
    <message>
        <source>Просмотр переименования</source>
        <translation>Preview of the renaming</translation>
    </message>
    <message>
        <source>Не удалось прочитать папку: %1</source>
        <translation>Could not read the folder: %1</translation>
    </message>
    <message>
        <source>Вернуть имена</source>
        <translation>Put names back</translation>
    </message>
    <message>
        <source>Том</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Том: диск или раздел, на котором лежит папка</source>
        <translation>Volume: the disk or partition that holds the folder</translation>
    </message>
    <message>
        <source>Папка</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Путь от корня до открытой папки и её подпапки; Enter открывает выбранную строку</source>
        <translation>The path from the root to the open folder and its subfolders; Enter opens the selected line</translation>
    </message>
    <message>
        <source>Переименовать файлы выбранного типа в открытой папке</source>
        <translation>Rename the files of the chosen type in the open folder</translation>
    </message>
    <message>
        <source>Формат файлов</source>
        <translation>File format</translation>
    </message>
    <message>
        <source>Какие файлы считать и переименовывать: mp3, ogg, wav, все аудио или все файлы</source>
        <translation>Which files to count and rename: mp3, ogg, wav, all audio or all files</translation>
    </message>
    <message>
        <source>Заменять %20 пробелом</source>
        <translation>Turn %20 into a space</translation>
    </message>
    <message>
        <source>Каждое %20 в имени файла станет пробелом</source>
        <translation>Each %20 in a file name becomes a space</translation>
    </message>
    <message>
        <source>Сайт программы</source>
        <translation>The program&apos;s web site</translation>
    </message>
    <message>
        <source>Ссылка: Enter открывает сайт в браузере</source>
        <translation>Link: Enter opens the site in the browser</translation>
    </message>
    <message>
        <source>Ход переименования</source>
        <translation>Renaming progress</translation>
    </message>
    <message>
        <source>Строка состояния</source>
        <translation>Status bar</translation>
    </message>
    <message>
        <source>Число файлов выбранного типа: %1</source>
        <translation>Number of files of the chosen type: %1</translation>
    </message>
    <message>
        <source>Журнал перестал записываться (%1): файлы, которых в нём нет, не переименованы.</source>
        <translation>The journal could no longer be written (%1): the files it does not hold were not renamed.</translation>
    </message>
    <message>
        <source>Переименование ещё идёт. Остановить его и закрыть окно?
Начатое имя будет доведено до конца, остальные останутся как есть.</source>
        <translation>The renaming is still going on. Stop it and close the window?
The name at hand is finished; the others stay as they are.</translation>
    </message>
    <message>
        <source>Папки %1 больше нет (или её диск отключён). Открыта ближайшая существующая папка: %2.</source>
        <translation>The folder %1 is gone (or its disk was removed). The nearest existing folder is open: %2.</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Остановить переименование после файла, который переименовывается сейчас</source>
        <translation>Stop the renaming after the file being renamed now</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Папку можно перетащить на окно, и оно откроет её; аудиофайл открывает свою папку</source>
        <translation>Drop a folder on the window to open it; an audio file opens its folder</translation>
    </message>
    <message>
        <source>Не удалось открыть папку %1: %2. Открыта папка, из которой запущена программа: %3.</source>
        <translation>Could not open the folder %1: %2. Opened the folder the program was started from: %3.</translation>
    </message>
    <message>
        <source>только номер</source>
        <translation>number only</translation>
    </message>
    <message>
        <source>Убрать из имён только номер дорожки, узнанный по всей папке, а цифры названия оставить</source>
        <translation>Take only the track number, as the whole folder shows it, off the names and keep the title&apos;s digits</translation>
    </message>
    <message>
        <source>Убирать только номер дорожки</source>
        <translation>Remove only the track number</translation>
    </message>
    <message>
        <source>Из каждого имени уходит лишь номер дорожки, узнанный по именам всей папки; где папка оставляет сомнение, читаются теги файла</source>
        <translation>Each name loses just the track number that the names of the whole folder show; where the folder leaves a doubt, the file&apos;s tags are read</translation>
    </message>
    <message>
        <source>с подпапками</source>
        <translation>with subfolders</translation>
    </message>
    <message>
        <source>Считать и переименовывать файлы и во всех подпапках открытой папки</source>
        <translation>Count and rename the files in every subfolder of the open folder too</translation>
    </message>
    <message>
        <source>С подпапками</source>
        <translation>With subfolders</translation>
    </message>
    <message>
        <source>Файлы выбранного типа считаются и переименовываются во всей папке с её подпапками; скрытые папки, ссылки и другие тома не затрагиваются</source>
        <translation>Files of the chosen type are counted and renamed in the whole folder with its subfolders; hidden folders, links and other volumes are left alone</translation>
    </message>
    <message>
        <source>считаю…</source>
        <translation>counting…</translation>
    </message>
    <message>
        <source>Файлы выбранного типа во всех подпапках считаются</source>
        <translation>Counting the files of the chosen type in every subfolder</translation>
    </message>
    <message>
        <source>Не удалось прочитать папок: %1</source>
        <translation>Folders that could not be read: %1</translation>
    </message>
    <message>
        <source>Число файлов выбранного типа во всех подпапках: %1, папок: %2</source>
        <translation>Files of the chosen type in every subfolder: %1, folders: %2</translation>
    </message>
    <message>
        <source>для флешки</source>
        <translation>for USB sticks</translation>
    </message>
    <message>
        <source>Сделать имена такими, что их примут флешки и карты памяти (FAT, exFAT) и Windows</source>
        <translation>Make names that USB sticks and memory cards (FAT, exFAT) and Windows accept</translation>
    </message>
    <message>
        <source>Делать имена для флешки</source>
        <translation>Make names for USB sticks</translation>
    </message>
    <message>
        <source>Каждое новое имя станет таким, какое примут FAT, exFAT и Windows: символы, которых они не берут, заменяются; имя, которое там совпало бы с другим, не даётся</source>
        <translation>Each new name becomes one that FAT, exFAT and Windows accept: the characters they refuse are replaced; a name that would clash with another there is not given</translation>
    </message>
    <message>
        <source>Переименование прервано ошибкой: %1. Что уже переименовано, можно вернуть.</source>
        <translation>The run was cut short by a failure: %1. What was renamed can be put back.</translation>
    </message>
    <message>
        <source>номер 01</source>
        <translation>number 01</translation>
    </message>
    <message>
        <source>Оставить номер дорожки и дописать нули впереди до ширины папки (01 … 12), чтобы файлы шли по порядку при сортировке по имени</source>
        <translation>Keep the track number and put zeros in front to the folder’s width (01 … 12), so that the files come in order when sorted by name</translation>
    </message>
    <message>
        <source>Выравнивать номера дорожек</source>
        <translation>Pad track numbers</translation>
    </message>
    <message>
        <source>Номер дорожки, узнанный по именам всей папки, остаётся и пишется с нулями впереди до ширины самого большого номера папки, но не меньше чем двумя цифрами; всё после номера остаётся как было</source>
        <translation>The track number learnt from the names of the whole folder stays, written with zeros in front to the width of the folder’s largest number, at least two digits; everything after the number stays as it was</translation>
    </message>
    <message>
        <source>%1 шт.</source>
        <translation>%1 items</translation>
    </message>
</context>
<context>
    <name>UndoMessage</name>
    <message>
        <source>неизвестно</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>… и ещё %1</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Вернуть имена, которые были до переименования?

Папка: %1
Время: %2
Переименовано: %3</source>
        <translation>Put back the names from before the renaming?

Folder: %1
Time: %2
Renamed: %3</translation>
    </message>
    <message>
        <source>Не удалось открыть папку %1: %2.
Ни одно имя не возвращено.</source>
        <translation>Could not open the folder %1: %2.
No name was put back.</translation>
    </message>
    <message>
        <source>Имена возвращены: %1.</source>
        <translation>Names put back: %1.</translation>
    </message>
    <message>
        <source>Уже носили прежнее имя: %1.</source>
        <translation>Already bore the old name: %1.</translation>
    </message>
    <message>
        <source>Не удалось вернуть: %1.</source>
        <translation>Could not be put back: %1.</translation>
    </message>
    <message>
        <source>Журнал %1 не принят: %2.
По нему ничего не переименовано.</source>
        <translation>The journal %1 was refused: %2.
Nothing was renamed by it.</translation>
    </message>
    <message>
        <source>прежнее имя уже носит другой файл</source>
        <translation>another file bears the old name</translation>
    </message>
    <message>
        <source>новое имя теперь носит другой файл</source>
        <translation>another file bears the new name now</translation>
    </message>
    <message>
        <source>нельзя сказать, тот ли это файл: сменились его номер на диске и размер или время изменения</source>
        <translation>cannot tell whether this is the same file: its number on the disk changed, and so did its size or modification time</translation>
    </message>
    <message>
        <source>файла нет ни под одним из двух имён</source>
        <translation>the file is under neither name</translation>
    </message>
    <message>
        <source>система отказала (%1)</source>
        <translation>the system refused (%1)</translation>
    </message>
    <message>
        <source>%1: пустую заглушку, оставленную переименованием, убрать не удалось (%2)</source>
        <translation>%1: the empty placeholder the renaming left could not be removed (%2)</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Не удалось убрать пустые заглушки: %1.</source>
        <translation>Empty placeholders not removed: %1.</translation>
    </message>
    <message>
        <source>его не удалось прочитать (%1)</source>
        <translation>it could not be read (%1)</translation>
    </message>
    <message>
        <source>это не журнал переименования, или он оборван до первого переименования</source>
        <translation>it is no renaming journal, or one cut short before the first rename</translation>
    </message>
    <message>
        <source>в нём не указана папка</source>
        <translation>it names no folder</translation>
    </message>
    <message>
        <source>строка %1 повреждена или подделана</source>
        <translation>line %1 is damaged or forged</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>папка теперь на другом томе, не на том, где шло переименование</source>
        <translation>the folder is now on another volume than the one the run renamed in</translation>
    </message>
    <message>
        <source>файл, возможно, носит оба имени: переименование прервали, когда оно давало ему новое имя вторым; новое имя оставлено</source>
        <translation>the file may bear both names: the renaming was cut short while giving it the new name as a second one; the new name was left</translation>
    </message>
    <message>
        <source>%1: переименование прервали сразу, как оно заявило здесь заглушку; чья эта пустая запись, сказать нельзя, она оставлена</source>
        <translation>%1: the renaming was cut short just as it claimed this name with a placeholder; whose this empty entry is cannot be told, so it was left</translation>
    </message>
    <message>
        <source>Последняя строка журнала оборвана: что записано в ней и в строках, которые могли пропасть после неё, неизвестно и не возвращено.</source>
        <translation>The journal&apos;s last line is cut short: what it and any lines lost after it recorded is unknown and was not put back.</translation>
    </message>
    <message>
        <source>Папка лежит на сетевом диске, а он не даёт файлам постоянных номеров, поэтому перед возвратом имени каждый файл сверялся по размеру и времени изменения.</source>
        <translation>The folder is on a network drive, which gives files no lasting numbers, so each file was checked by its size and modification time before its name was put back.</translation>
    </message>
</context>
<context>
    <name>WindowJournals</name>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Не удалось записать журнал в папку %1: %2.

Без журнала прежние имена нельзя будет вернуть. Переименовать без возможности вернуть имена?</source>
        <translation>Could not write the journal to the folder %1: %2.

Without a journal the old names cannot be put back. Rename without a way back?</translation>
    </message>
    <message>
        <source>Переименовать без журнала</source>
        <translation>Rename without a journal</translation>
    </message>
    <message>
        <source>Не переименовывать</source>
        <translation>Do not rename</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Отменять нечего: переименований, которые можно отменить, нет.</source>
        <translation>Nothing to undo: there is no renaming that can be undone.</translation>
    </message>
    <message>
        <source>Вернуть имена</source>
        <translation>Put names back</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
