#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace tintovar::drivers {

// One line per driver call, "Name key=value ... result=N", appended and
// flushed at once so that a reader sees every call the moment it returns.
// Values never contain blanks: numbers, comma lists or lowercase hex.
class CallLog {
public:
    // An empty path records nothing.
    void open(const QString& path);
    void close();

    void write(const QString& line);

private:
    QFile m_file;
};

// Builders for the " key=value" parts of a log line.
QString logArgument(const char* key, qint64 value);
QString logArgument(const char* key, const QString& value);
QString logBytes(const char* key, const uint8_t* bytes, std::size_t count);

} // namespace tintovar::drivers
