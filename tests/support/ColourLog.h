#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The call log of the sample colour library (libtintovar-hueset.so).
namespace tintovar::test {

struct ColourCall {
    QByteArray entryPoint;               // e.g. "QZ_Icc_SetProfile"
    QMap<QByteArray, QByteArray> fields; // as written, escapes undone

    QByteArray field(const char* name) const { return fields.value(name); }
    bool has(const char* name) const { return fields.contains(name); }
    std::optional<int> intField(const char* name) const;  // empty unless a number
};

// Makes the sample library in `libraryFolder` log its calls to `logPath`.
void enableColourLog(const QString& libraryFolder, const QString& logPath);

// The calls in the order made; empty when the log does not exist.
QList<ColourCall> readColourLog(const QString& logPath);

} // namespace tintovar::test
