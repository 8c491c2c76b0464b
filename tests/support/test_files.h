#pragma once
// Reading a file whole in a test: its bytes, or nothing when it cannot be opened.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kivo::test {

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace kivo::test
