/*
 * Builds, inside a temporary root, the scanner folder a scan looks in. The constructor copies the
 * built sample driver and writes its settings. setUpColourLibrary later adds the colour library,
 * its files and a warm sample profile, then loads the library through the given link. Copy and
 * load failures become test failures, and the returned value tells a test whether to go on.
 */
#include "ScannerFolder.h"

#include "SampleProfiles.h"
#include "colour/ColourLink.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tintovar::test {

namespace {

const QString kProductName = QStringLiteral("Tintovar Sample A4");

bool copyBuilt(const QString& builtName, const QString& target)
{
    const QString built = binaryDir() + QLatin1Char('/') + builtName;
    if (QFile::copy(built, target))
        return true;
    ADD_FAILURE() << "cannot copy " << built.toStdString() << " to " << target.toStdString();
    return false;
}

} // namespace

ScannerFolder::ScannerFolder(const QByteArray& driverSettings)
{
    // QFile::copy does not create folders, so the folder must exist before the driver is copied
    // in.
    QDir().mkpath(m_scannerFolder);
    copyBuilt(QStringLiteral("tintovar-sample-driver.so"), driverPath());
    // The relative log name calls.log is what driverCalls() reads back from this same folder.
    writeFile(m_scannerFolder + QStringLiteral("sample-driver.conf"),
              "[Driver]\nLogFile=calls.log\n" + driverSettings);
}

bool ScannerFolder::setUpColourLibrary(colour::ColourLink& link) const
{
    if (!copyBuilt(QStringLiteral("libtintovar-hueset.so"), m_scannerFolder + QStringLiteral("Hueset.dll")))
        return false;
    enableColourLog(m_scannerFolder, m_colourLogPath);
    writeFile(m_scannerFolder + QStringLiteral("hueset.qzc"), QByteArray());
    writeFile(m_scannerFolder + QStringLiteral("hueset.ini"),
              "[Model]\n" + kProductName.toUtf8() + "=sample.icc\n");
    if (!samples::writeSampleScannerProfile(m_colourFolder + QStringLiteral("sample.icc"),
                                            samples::SampleCast::Warm)) {
        ADD_FAILURE() << "cannot write the sample profile";
        return false;
    }
    if (link.LoadColorLibrary(kProductName, m_scannerFolder, m_colourFolder))
        return true;
    ADD_FAILURE() << "colour set-up failed: " << link.failureText().toStdString();
    return false;
}

} // namespace tintovar::test
