<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="ru_RU">
<context>
    <name>DirectoryLines</name>
    <message>
        <source>(не удалось прочитать: %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать папку %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileCount</name>
    <message numerus="yes">
        <source>%n файлов</source>
        <translation>
            <numerusform>%n файл</numerusform>
            <numerusform>%n файла</numerusform>
            <numerusform>%n файлов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 в %n папках</source>
        <translation>
            <numerusform>%1 в %n папке</numerusform>
            <numerusform>%1 в %n папках</numerusform>
            <numerusform>%1 в %n папках</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PreviewDialog</name>
    <message>
        <source>Отметить все</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Снять все</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Просмотр</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Что станет с каждым файлом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сколько файлов будет переименовано</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отметить все файлы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Снять отметки со всех файлов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переименовать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переименовать отмеченные файлы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Закрыть, ничего не меняя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Просмотр: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать папку %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Будут переименованы: %1 из %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Что делает режим «только номер»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Только номер: из каждого имени уходит лишь номер дорожки, узнанный по именам всей папки; где папка оставляет сомнение, читаются теги файла. Где имя остаётся или меняется не так, как обычно, столбец «Что будет» говорит почему.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Просмотр: %1 с подпапками</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Могут быть не переименованы: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Что делает выбор «для флешки»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Для флешки: новые имена станут такими, какие примут FAT, exFAT и Windows, а имя, которое они уже берут, останется как есть. Где от имени ничего бы не осталось, запрещённые знаки заменяются похожими: «???.mp3» станет «？？？.mp3». Что изменено в имени, говорит столбец «Что будет». Имя, которое там совпало бы с другим, не даётся.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Номер 01: номер дорожки, узнанный по именам всей папки, остаётся и пишется с нулями впереди до ширины самого большого номера папки (01 … 12, 001 … 120), так что файлы идут по порядку при любой сортировке по имени; всё после номера остаётся как было. Где номер остаётся как есть, столбец «Что будет» говорит почему.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Что делает выбор «номер 01»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сколько файлов ещё читается</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ещё читаются: %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ещё читаются папки…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreviewModel</name>
    <message>
        <source>будет переименован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>уже чистое</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>оставлен как есть</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не будет переименован: это имя уже носит «%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не будет переименован: это имя получит «%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не будет переименован: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уходит больше, чем номер дорожки: проверьте новое имя.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя сейчас</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Новое имя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Что будет</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>будет переименован: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>имя остаётся: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>папку не удалось прочитать: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>папка: будут переименованы %1 из %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>может быть не переименован: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не будет переименован: на флешке это имя получит «%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не будет переименован: на флешке это имя уже занято</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не будет переименован: на флешке это имя уже носит «%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>на флешке одно имя с «%1»</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReasonText</name>
    <message>
        <source>оставлено по выбору</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не дошла очередь: переименование остановлено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл с новым именем уже есть</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>новое имя начиналось бы с точки и скрыло бы файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>новое имя было бы пустым, «.» или «..»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>система отказала в переименовании (%1: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>оставлено: это журнал самого переименования</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>это журнал самого переименования</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>только номер: сторона %1, дорожка %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>только номер: диск %1, дорожка %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>только номер дорожки %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет номера дорожки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не подходит к нумерации папки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>оставлено по тегу названия</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>оставлено по тегу исполнителя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>номер подтверждён тегом номера дорожки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>изменилось бы снова при втором запуске</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>эта файловая система может отказать в переименовании любой папки (fusefat отказывает)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>один в папке, нумерацию узнать не из чего</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«_» после имени устройства</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>укорочено до 255 знаков</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>на флешке новое имя совпало бы с другим</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>для флешки: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>без символов, которых не берёт FAT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>без %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>без управляющих символов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>без точек и пробелов в конце</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>имя не в UTF-8: флешка может его не принять</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>другая программа тем временем переместила или удалила его</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>сторона %1, номер дорожки %2 выровнен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>диск %1, номер дорожки %2 выровнен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>номер дорожки %1 выровнен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«_»: иначе имя было бы пустым</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>похожие знаки там, где иначе ничего бы не осталось (？ вместо ?)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>буквы со значками (é, ё) записаны одним знаком</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunMessage</name>
    <message>
        <source>… и ещё %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Готово!!!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переименовано: %1, оставлено по выбору: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать папку %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переименовано: %1, не переименовано: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Оставлено по выбору: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Остановлено.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не дошла очередь: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пройдено папок: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переименовано: %1, уже чистых: %2, не переименовано: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не зайдено в папки других томов и уже пройденные: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать папки: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Kestrava v2.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 файлов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вперед!!!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>формат файлов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>все аудио</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>все файлы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>отчистить от символов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Просмотр…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показать, что станет с каждым файлом, и выбрать, какие переименовать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Просмотр переименования</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать папку: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вернуть имена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Том</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Том: диск или раздел, на котором лежит папка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Папка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Путь от корня до открытой папки и её подпапки; Enter открывает выбранную строку</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переименовать файлы выбранного типа в открытой папке</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Формат файлов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Какие файлы считать и переименовывать: mp3, ogg, wav, все аудио или все файлы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Заменять %20 пробелом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Каждое %20 в имени файла станет пробелом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сайт программы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ссылка: Enter открывает сайт в браузере</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ход переименования</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Строка состояния</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Число файлов выбранного типа: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Журнал перестал записываться (%1): файлы, которых в нём нет, не переименованы.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переименование ещё идёт. Остановить его и закрыть окно?
Начатое имя будет доведено до конца, остальные останутся как есть.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Папки %1 больше нет (или её диск отключён). Открыта ближайшая существующая папка: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Остановить переименование после файла, который переименовывается сейчас</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation></translation>
    </message>
    <message>
        <source>Папку можно перетащить на окно, и оно откроет её; аудиофайл открывает свою папку</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть папку %1: %2. Открыта папка, из которой запущена программа: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>только номер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Убрать из имён только номер дорожки, узнанный по всей папке, а цифры названия оставить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Убирать только номер дорожки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Из каждого имени уходит лишь номер дорожки, узнанный по именам всей папки; где папка оставляет сомнение, читаются теги файла</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>с подпапками</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Считать и переименовывать файлы и во всех подпапках открытой папки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>С подпапками</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файлы выбранного типа считаются и переименовываются во всей папке с её подпапками; скрытые папки, ссылки и другие тома не затрагиваются</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>считаю…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файлы выбранного типа во всех подпапках считаются</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать папок: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Число файлов выбранного типа во всех подпапках: %1, папок: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>для флешки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сделать имена такими, что их примут флешки и карты памяти (FAT, exFAT) и Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Делать имена для флешки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Каждое новое имя станет таким, какое примут FAT, exFAT и Windows: символы, которых они не берут, заменяются; имя, которое там совпало бы с другим, не даётся</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переименование прервано ошибкой: %1. Что уже переименовано, можно вернуть.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Оставить номер дорожки и дописать нули впереди до ширины папки (01 … 12), чтобы файлы шли по порядку при сортировке по имени</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выравнивать номера дорожек</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Номер дорожки, узнанный по именам всей папки, остаётся и пишется с нулями впереди до ширины самого большого номера папки, но не меньше чем двумя цифрами; всё после номера остаётся как было</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>номер 01</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 шт.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UndoMessage</name>
    <message>
        <source>неизвестно</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>… и ещё %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вернуть имена, которые были до переименования?

Папка: %1
Время: %2
Переименовано: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть папку %1: %2.
Ни одно имя не возвращено.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имена возвращены: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уже носили прежнее имя: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось вернуть: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Журнал %1 не принят: %2.
По нему ничего не переименовано.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>прежнее имя уже носит другой файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>новое имя теперь носит другой файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нельзя сказать, тот ли это файл: сменились его номер на диске и размер или время изменения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файла нет ни под одним из двух имён</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>система отказала (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: пустую заглушку, оставленную переименованием, убрать не удалось (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось убрать пустые заглушки: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>его не удалось прочитать (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>это не журнал переименования, или он оборван до первого переименования</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>в нём не указана папка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>строка %1 повреждена или подделана</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>папка теперь на другом томе, не на том, где шло переименование</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл, возможно, носит оба имени: переименование прервали, когда оно давало ему новое имя вторым; новое имя оставлено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: переименование прервали сразу, как оно заявило здесь заглушку; чья эта пустая запись, сказать нельзя, она оставлена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Последняя строка журнала оборвана: что записано в ней и в строках, которые могли пропасть после неё, неизвестно и не возвращено.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Папка лежит на сетевом диске, а он не даёт файлам постоянных номеров, поэтому перед возвратом имени каждый файл сверялся по размеру и времени изменения.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowJournals</name>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать журнал в папку %1: %2.

Без журнала прежние имена нельзя будет вернуть. Переименовать без возможности вернуть имена?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переименовать без журнала</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не переименовывать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отменять нечего: переименований, которые можно отменить, нет.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вернуть имена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
