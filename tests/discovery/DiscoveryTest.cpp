/*
 * Checks how scanner discovery walks the TWAIN folder under a root and fills four parallel lists
 * (name, driver file, description file and scanner folder), with one index per scanner found. The
 * TwainTree fixture lays out files that must be found and files that must be passed over, and the
 * tests compare the lists, in walk order, with what is expected. Further tests cover recursion,
 * the case of the extension, a folder given without a trailing slash, a symbolic-link loop, stale
 * list contents, a missing TWAIN folder and one spelt in capitals.
 */
#include "scanner/Discovery.h"

#include "platform/Folders.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tintovar::scanner {
namespace {

using test::TemporaryFolder;
using test::writeFile;

// A description file with CRLF line ends: a [DS] section whose INTERFACE names the driver file and
// whose PRODUCTNAME names the scanner. An empty driver leaves INTERFACE with no value.
QByteArray description(const char* driver, const char* product)
{
    return QByteArray("[DS]\r\nINTERFACE=") + driver + "\r\nPRODUCTNAME=" + product + "\r\n";
}

// The arrays side by side, so a failure shows the whole scanner at once.
struct FoundScanner {
    QString name;
    QString driverFile;
    QString iniFile;
    QString scannerDir;

    bool operator==(const FoundScanner&) const = default;
};

void PrintTo(const FoundScanner& scanner, std::ostream* stream)
{
    *stream << "{" << scanner.name.toStdString() << ", " << scanner.driverFile.toStdString() << ", "
            << scanner.iniFile.toStdString() << ", " << scanner.scannerDir.toStdString() << "}";
}

// Joins the four lists index by index; if their lengths differ, it reports each mismatch and
// returns an empty list so that the comparison fails as well.
std::vector<FoundScanner> scannersOf(const ScannerArrays& arrays)
{
    const qsizetype count = arrays.m_arrDriverFiles.size();
    EXPECT_EQ(arrays.m_arrScannerNames.size(), count);
    EXPECT_EQ(arrays.m_arrIniFiles.size(), count);
    EXPECT_EQ(arrays.m_arrScannerDirs.size(), count);
    if (arrays.m_arrScannerNames.size() != count || arrays.m_arrIniFiles.size() != count
        || arrays.m_arrScannerDirs.size() != count)
        return {};

    std::vector<FoundScanner> scanners;
    for (qsizetype index = 0; index < count; ++index)
        scanners.push_back({arrays.m_arrScannerNames[index], arrays.m_arrDriverFiles[index],
                            arrays.m_arrIniFiles[index], arrays.m_arrScannerDirs[index]});
    return scanners;
}

// A TWAIN folder that holds every kind of entry the walk has to tell apart.
class TwainTree : public testing::Test {
protected:
    // Seven of these entries are found and the rest are passed over. The skipped ones are the
    // folders a..b and x., the files whose names do not end in .ini (notes.ini.bak, readme.txt and
    // ini), and the descriptions with an empty or missing INTERFACE. two.ini has no PRODUCTNAME
    // and is still found, with an empty name.
    TwainTree()
        : m_twain(m_root.path() + QStringLiteral("twain_32/"))
    {
        add("a..b/hidden.ini", description("hidden.so", "Two dots"));
        add("Alpha.ini", description("alpha.so", "Alpha"));
        add("beta/deep/deeper/model.INI", description("deep.so", "Deep"));
        add("beta/zulu.ini", description("zulu.so", "Zulu"));
        add("Charlie.ini", description("charlie.so", "Charlie"));
        add("delta/one.ini", description("one.so", "One"));
        add("delta/two.ini", "[DS]\nINTERFACE=two.so\n");
        add("delta/notes.ini.bak", description("notes.so", "Backup"));
        add("delta/readme.txt", description("readme.so", "Text"));
        add("delta/ini", description("bare.so", "No extension"));
        add("echo.ini", description("", "Empty interface"));
        add("foxtrot.ini", "[DS]\nPRODUCTNAME=No interface\n");
        add("Golf.Ini", description("golf.so", "Golf"));
        add("x./inside.ini", description("inside.so", "Trailing dot"));
    }

    void add(const char* relative, const QByteArray& contents)
    {
        writeFile(m_twain + QString::fromUtf8(relative), contents);
    }

    // Expected entry: the scanner folder under the TWAIN folder with a trailing slash, and the
    // driver and description files inside it.
    FoundScanner expected(const char* name, const char* folder, const char* driver,
                          const char* iniFile) const
    {
        const QString scannerDir = m_twain + QString::fromUtf8(folder);
        return {QString::fromUtf8(name), scannerDir + QString::fromUtf8(driver),
                scannerDir + QString::fromUtf8(iniFile), scannerDir};
    }

    TemporaryFolder m_root;
    QString m_twain;
};

TEST_F(TwainTree, FindsEveryDescribedScannerDepthFirstInNameOrder)
{
    ScannerArrays arrays;
    ASSERT_TRUE(FindScanners(platform::Folders(m_root.path()), arrays));

    // Entries in a folder are taken in name order without regard to case, and each subfolder is
    // walked where its name falls. So beta/deep/deeper comes before beta/zulu.ini, and all of beta
    // comes before Charlie.ini.
    const std::vector<FoundScanner> walkOrder{
        expected("Alpha", "", "alpha.so", "Alpha.ini"),
        expected("Deep", "beta/deep/deeper/", "deep.so", "model.INI"),
        expected("Zulu", "beta/", "zulu.so", "zulu.ini"),
        expected("Charlie", "", "charlie.so", "Charlie.ini"),
        expected("One", "delta/", "one.so", "one.ini"),
        expected("", "delta/", "two.so", "two.ini"),
        expected("Golf", "", "golf.so", "Golf.Ini"),
    };
    EXPECT_EQ(scannersOf(arrays), walkOrder);
    // Golf.Ini lies in the TWAIN folder itself and is found last, so the last folder equals
    // m_twain.
    EXPECT_EQ(arrays.m_strLastScannerFolder, m_twain);
}

TEST_F(TwainTree, LastScannerFolderIsSpeltAsWalkedWithoutTrailingSlash)
{
    QFile::remove(m_twain + QStringLiteral("Golf.Ini"));
    QFile::remove(m_twain + QStringLiteral("Charlie.ini"));

    ScannerArrays arrays;
    ASSERT_TRUE(FindScanners(platform::Folders(m_root.path()), arrays));

    // With Golf and Charlie gone, one.ini and two.ini in delta come last; the last folder is delta
    // without a slash, although its scanner-folder entry ends in one.
    EXPECT_EQ(arrays.m_strLastScannerFolder, m_twain + QStringLiteral("delta"));
    EXPECT_EQ(arrays.m_arrScannerDirs.last(), m_twain + QStringLiteral("delta/"));
}

TEST_F(TwainTree, FindScannersEmptiesWhatTheArraysHeld)
{
    ScannerArrays arrays;
    arrays.m_arrScannerNames = QStringList{QStringLiteral("Stale")};
    arrays.m_arrDriverFiles = QStringList{QStringLiteral("/stale/driver.so")};
    arrays.m_arrIniFiles = QStringList{QStringLiteral("/stale/stale.ini")};
    arrays.m_arrScannerDirs = QStringList{QStringLiteral("/stale/")};

    ASSERT_TRUE(FindScanners(platform::Folders(m_root.path()), arrays));
    ASSERT_FALSE(arrays.m_arrScannerNames.isEmpty());
    EXPECT_EQ(arrays.m_arrScannerNames.first(), QStringLiteral("Alpha"));
    // Seven drivers from the tree, and none from the stale entry.
    EXPECT_EQ(arrays.m_arrDriverFiles.size(), 7);
    EXPECT_FALSE(arrays.m_arrScannerDirs.contains(QStringLiteral("/stale/")));
}

TEST_F(TwainTree, WithoutRecursionOnlyTheFolderItselfIsSearched)
{
    ScannerArrays arrays;
    // Without recursion only Alpha, Charlie and Golf at the top level are found.
    SearchScannerFolder(m_twain, u".ini", false, arrays);

    EXPECT_EQ(arrays.m_arrScannerNames,
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie"), QStringLiteral("Golf")}));
}

TEST_F(TwainTree, ExtensionIsComparedWithoutRegardToCase)
{
    ScannerArrays arrays;
    SearchScannerFolder(m_twain + QStringLiteral("delta"), u".INI", true, arrays);

    // The extension .INI matches one.ini and two.ini; two.ini has no product name, hence the empty
    // name.
    EXPECT_EQ(arrays.m_arrScannerNames, (QStringList{QStringLiteral("One"), QString()}));
}

TEST_F(TwainTree, FolderGivenWithoutTrailingSlashGetsExactlyOne)
{
    ScannerArrays arrays;
    // The folder is given without a trailing slash; the scanner folders get exactly one, while the
    // last folder keeps the spelling it was given.
    SearchScannerFolder(m_twain + QStringLiteral("beta"), u".ini", true, arrays);

    const std::vector<FoundScanner> inBeta{
        expected("Deep", "beta/deep/deeper/", "deep.so", "model.INI"),
        expected("Zulu", "beta/", "zulu.so", "zulu.ini"),
    };
    EXPECT_EQ(scannersOf(arrays), inBeta);
    EXPECT_EQ(arrays.m_strLastScannerFolder, m_twain + QStringLiteral("beta"));
}

TEST_F(TwainTree, SymbolicLinkBackUpTheTreeIsNotWalkedAgain)
{
    // A link inside beta/deep points back at the TWAIN folder, yet the walk still yields seven
    // scanners and finds Alpha only once.
    ASSERT_TRUE(QFile::link(m_twain, m_twain + QStringLiteral("beta/deep/loop")));

    ScannerArrays arrays;
    ASSERT_TRUE(FindScanners(platform::Folders(m_root.path()), arrays));

    EXPECT_EQ(arrays.m_arrScannerNames.size(), 7);
    EXPECT_EQ(arrays.m_arrScannerNames.count(QStringLiteral("Alpha")), 1);
}

TEST(Discovery, NoTwainFolderFindsNothing)
{
    TemporaryFolder root;
    ScannerArrays arrays;
    arrays.m_arrDriverFiles = QStringList{QStringLiteral("/stale/driver.so")};

    // With no TWAIN folder, the call returns false and still empties the lists.
    EXPECT_FALSE(FindScanners(platform::Folders(root.path()), arrays));
    EXPECT_TRUE(arrays.m_arrDriverFiles.isEmpty());
    EXPECT_TRUE(arrays.m_arrScannerNames.isEmpty());
}

TEST(Discovery, OnlyUndescribedFilesFindNothing)
{
    TemporaryFolder root;
    // A description with an empty INTERFACE is not found, even with a driver.so beside it.
    writeFile(root.filePath(QStringLiteral("twain_32/model/model.ini")), description("", "Empty"));
    writeFile(root.filePath(QStringLiteral("twain_32/model/driver.so")), "not a library");

    ScannerArrays arrays;
    EXPECT_FALSE(FindScanners(platform::Folders(root.path()), arrays));
    EXPECT_TRUE(arrays.m_arrScannerDirs.isEmpty());
}

TEST(Discovery, TwainFolderSpeltInCapitalsIsFound)
{
    TemporaryFolder root;
    writeFile(root.filePath(QStringLiteral("TWAIN_32/Model/model.ini")), description("model.so", "Model"));

    ScannerArrays arrays;
    ASSERT_TRUE(FindScanners(platform::Folders(root.path()), arrays));
    // The paths keep the capitals of the folder on disk.
    EXPECT_EQ(arrays.m_arrScannerDirs, QStringList{root.filePath(QStringLiteral("TWAIN_32/Model/"))});
    EXPECT_EQ(arrays.m_arrDriverFiles,
              QStringList{root.filePath(QStringLiteral("TWAIN_32/Model/model.so"))});
}

TEST(Discovery, NamesDifferingOnlyInCaseKeepOneOrder)
{
    TemporaryFolder root;
    writeFile(root.filePath(QStringLiteral("twain_32/b.ini")), description("lower.so", "Lower"));
    writeFile(root.filePath(QStringLiteral("twain_32/B.ini")), description("upper.so", "Upper"));
    writeFile(root.filePath(QStringLiteral("twain_32/a.ini")), description("first.so", "First"));

    ScannerArrays arrays;
    ASSERT_TRUE(FindScanners(platform::Folders(root.path()), arrays));
    // a.ini comes first, then B.ini before b.ini: names that are equal without regard to case are
    // put in a fixed order, here capital first.
    EXPECT_EQ(arrays.m_arrScannerNames,
              (QStringList{QStringLiteral("First"), QStringLiteral("Upper"), QStringLiteral("Lower")}));
}

} // namespace
} // namespace tintovar::scanner
