#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tintovar::test {

// One call recorded by the sample scanner driver: "Name key=value ... result=N".
struct DriverCall {
    QString name;
    QMap<QString, QString> arguments;

    bool has(const QString& key) const { return arguments.contains(key); }
    QString text(const QString& key) const { return arguments.value(key); }
    // The value as a number; 0 when missing, which has() tells apart.
    qint64 number(const QString& key) const { return arguments.value(key).toLongLong(); }
    // A hex-coded value (records, tables) as its bytes.
    QByteArray bytes(const QString& key) const { return QByteArray::fromHex(arguments.value(key).toLatin1()); }
    qint64 result() const { return number(QStringLiteral("result")); }
};

// The calls in the sample driver's log file, in order; empty when there is no log.
QList<DriverCall> readDriverLog(const QString& path);

// The names of the calls, in order, for comparing whole call sequences.
QStringList callNames(const QList<DriverCall>& calls);

// Only the calls of one entry point.
QList<DriverCall> callsNamed(const QList<DriverCall>& calls, const QString& name);

} // namespace tintovar::test
