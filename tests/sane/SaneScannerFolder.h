#pragma once

#include "DriverLog.h"
#include "SaneConfiguration.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tintovar::test {

// A temporary scanner folder holding a copy of the built SANE driver and its
// settings file, with the call log switched on.
class SaneScannerFolder {
public:
    // `sane` are lines of section [Sane], ahead of the defaults Device=test:0
    // and LogFile=calls.log (the first of two equal keys counts); `options`
    // are the lines of section [Options].
    explicit SaneScannerFolder(const QByteArray& options = {}, const QByteArray& sane = {});

    QString driverPath() const { return m_folder.filePath(QStringLiteral("tintovar-sane-driver.so")); }
    QList<DriverCall> calls() const { return readDriverLog(m_folder.filePath(QStringLiteral("calls.log"))); }

private:
    TemporaryFolder m_folder;
};

} // namespace tintovar::test
