/*
 * Writes the driver call log. open points the one QFile at a path, write appends a UTF-8 line and
 * flushes it, and logArgument and logBytes build the " key=value" pieces that a caller joins into
 * such a line.
 */
#include "common/CallLog.h"

namespace tintovar::drivers {

void CallLog::open(const QString& path)
{
    // Closing first means a second open drops the previous file before an empty or unusable path
    // leaves the log closed.
    close();
    if (path.isEmpty())
        return;
    m_file.setFileName(path);
    // A log that cannot be opened must not stop the scanner working.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        m_file.setFileName(QString());
}

void CallLog::close()
{
    m_file.close();
}

void CallLog::write(const QString& line)
{
    if (!m_file.isOpen())
        return;
    m_file.write(line.toUtf8() + '\n');
    m_file.flush();
}

QString logArgument(const char* key, qint64 value)
{
    return QStringLiteral(" %1=%2").arg(QLatin1String(key)).arg(value);
}

QString logArgument(const char* key, const QString& value)
{
    return QStringLiteral(" %1=%2").arg(QLatin1String(key), value);
}

QString logBytes(const char* key, const uint8_t* bytes, std::size_t count)
{
    if (bytes == nullptr)
        return logArgument(key, QStringLiteral("null"));
    // Each byte becomes two lowercase hex digits, so the bytes 0x1f 0xa0 with key "gamma" give "
    // gamma=1fa0".
    const QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
    return logArgument(key, QString::fromLatin1(raw.toHex()));
}

} // namespace tintovar::drivers
