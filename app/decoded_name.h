// File names travel as raw bytes; this is where one becomes text, for display only (never to
// build a path). Bytes that are not UTF-8 show as replacement marks.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string_view>

inline QString Decoded(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
