// Where bytes from the system become text, for display only: a file name (never to build a path
// from it again; bytes that are not UTF-8 show as replacement marks) and the system's message
// for an errno.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>
#include <string_view>

inline QString Decoded(const QByteArray& bytes) {
    return QFile::decodeName(bytes);
}

inline QString Decoded(std::string_view bytes) {
    return Decoded(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The system's own words for `error` (an errno value), in the user's language.
inline QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
