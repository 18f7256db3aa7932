/*
 * Checks installSampleRoot on a fresh TemporaryFolder for each test. It must lay out scanner
 * folders that discovery finds, each with its files and an empty preset file, and place colour
 * profiles in the colour folder. A second run must keep files the user changed while restoring a
 * file that was removed. A path that cannot be written must be named in the error text.
 */
#include "SampleInstallation.h"

#include "TestSupport.h"
#include "platform/Folders.h"
#include "scanner/Discovery.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace tintovar::test {
namespace {

TEST(SampleInstallation, LaysOutTwoScannersThatDiscoveryFinds)
{
    TemporaryFolder root;
    QString errorText;
    ASSERT_TRUE(sample::installSampleRoot(root.path(), binaryDir(), &errorText))
        << errorText.toStdString();

    scanner::ScannerArrays scanners;
    ASSERT_TRUE(scanner::FindScanners(platform::Folders(root.path()), scanners));
    // Discovery must report the scanners in this order: flatbed, twin, then the SANE test scanner.
    EXPECT_EQ(scanners.m_arrScannerNames,
              (QStringList{sample::flatbedScanner().productName, sample::twinScanner().productName,
                           sample::saneTestScanner().productName}));

    for (const QString& folder : scanners.m_arrScannerDirs) {
        for (const char* name : {"Hueset.dll", "hueset.ini", "scanner.ini", "VIZUD.INI",
                                 "Grabwell_lng.ini"})
            EXPECT_TRUE(QFile::exists(folder + name)) << (folder + name).toStdString();
        // 768 bytes is a header with no preset records.
        EXPECT_EQ(QFile(folder + "hueset.qzc").size(), 768);
    }
    for (const QString& driver : scanners.m_arrDriverFiles)
        EXPECT_TRUE(QFile::exists(driver)) << driver.toStdString();
    const QString colour = platform::Folders(root.path()).colourFolder();
    EXPECT_TRUE(QFile::exists(colour + sample::flatbedScanner().profileName));
    EXPECT_TRUE(QFile::exists(colour + sample::twinScanner().profileName));
}

TEST(SampleInstallation, ASecondRunLeavesTheUsersFilesAlone)
{
    TemporaryFolder root;
    ASSERT_TRUE(sample::installSampleRoot(root.path(), binaryDir(), nullptr));
    const QString folder = root.path() + "twain_32/" + sample::flatbedScanner().folderName + '/';
    // A header of 768 'h' bytes followed by one 256-byte record of 'p'.
    const QByteArray presets = QByteArray(768, 'h') + QByteArray(256, 'p');
    writeFile(folder + "hueset.qzc", presets);
    writeFile(folder + "TintovarValue.ini", "[SaveCustom]\nScanTimes=4\n");
    writeFile(folder + "hueset.ini", "[Custom]\nApplyICC=0\n");
    // The library is removed so the second run has a file it must restore.
    QFile::remove(folder + "Hueset.dll");

    ASSERT_TRUE(sample::installSampleRoot(root.path(), binaryDir(), nullptr));
    EXPECT_EQ(readFile(folder + "hueset.qzc"), presets);
    EXPECT_EQ(readFile(folder + "TintovarValue.ini"), "[SaveCustom]\nScanTimes=4\n");
    EXPECT_EQ(readFile(folder + "hueset.ini"), "[Custom]\nApplyICC=0\n");
    // The restored library must match the sample colour library in the build directory.
    EXPECT_EQ(readFile(folder + "Hueset.dll"),
              readFile(binaryDir() + '/' + sample::sampleColourLibraryFileName));
}

TEST(SampleInstallation, ReportsTheFileItCannotWrite)
{
    TemporaryFolder root;
    // A plain file named twain_32 occupies the path where the folder has to go, so the install
    // fails, and the error text must name that path.
    writeFile(root.filePath("twain_32"), "a file where the folder should be");
    QString errorText;
    EXPECT_FALSE(sample::installSampleRoot(root.path(), binaryDir(), &errorText));
    EXPECT_TRUE(errorText.contains("twain_32")) << errorText.toStdString();
}

} // namespace
} // namespace tintovar::test
