#pragma once

#include "DriverLog.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tintovar::test {

// A temporary folder holding a copy of the built sample driver and its
// settings file, with the call log switched on.
class SampleDriverFolder {
public:
    // `settings` are lines of section [Driver], e.g. "Fail=StartScan\n".
    explicit SampleDriverFolder(const QByteArray& settings = {});

    QString driverPath() const { return m_folder.filePath(QStringLiteral("tintovar-sample-driver.so")); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    QString logPath() const { return m_folder.filePath(QStringLiteral("calls.log")); }

    void writeSettings(const QByteArray& settings) const;
    QList<DriverCall> calls() const { return readDriverLog(logPath()); }

private:
    TemporaryFolder m_folder;
};

// Where the build put a driver library, by its file name.
QString builtLibrary(const QString& fileName);

} // namespace tintovar::test
