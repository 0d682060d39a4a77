<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="ru_RU">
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
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать журнал в папку %1: %2.

Без журнала прежние имена нельзя будет вернуть. Переименовать без возможности вернуть имена?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вернуть имена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отменять нечего: переименований, которые можно отменить, нет.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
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
</context>
</TS>
