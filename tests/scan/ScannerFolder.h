#pragma once

#include "ColourLog.h"
#include "DriverLog.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tintovar::colour {
class ColourLink;
}

namespace tintovar::test {

// A scanner folder in a temporary root, as a scan finds it: a copy of the
// sample driver with its settings and call log, and on request the sample
// colour library with its preset file, settings, a profile in the colour
// folder and its own call log.
class ScannerFolder {
public:
    // `driverSettings` are lines of the driver's section [Driver].
    explicit ScannerFolder(const QByteArray& driverSettings);

    const QString& path() const { return m_scannerFolder; }  // ends in "/"
    QString driverPath() const { return m_scannerFolder + QStringLiteral("tintovar-sample-driver.so"); }

    // Puts the colour library and what its set-up needs in place, then sets it
    // up in `link`. False, with a test failure, when the set-up fails.
    bool setUpColourLibrary(colour::ColourLink& link) const;

    QList<DriverCall> driverCalls() const { return readDriverLog(m_scannerFolder + QStringLiteral("calls.log")); }
    QList<ColourCall> colourCalls() const { return readColourLog(m_colourLogPath); }

private:
    TemporaryFolder m_root;
    const QString m_scannerFolder = m_root.filePath(QStringLiteral("twain_32/Sample/"));
    const QString m_colourFolder = m_root.filePath(QStringLiteral("spool/drivers/color/"));
    const QString m_colourLogPath = m_root.filePath(QStringLiteral("colour-calls.log"));
};

} // namespace tintovar::test
