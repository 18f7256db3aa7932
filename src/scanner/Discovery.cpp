#include "scanner/Discovery.h"

#include "platform/Folders.h"
#include "platform/ProfileFile.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tintovar::scanner {

namespace {

constexpr QStringView productNameKey = u"PRODUCTNAME";
constexpr int valueCapacity = 256;

struct DescriptionKeys {
    QString section;
    QString driverKey;
};

// From the last "." on, as the runtime's path splitter takes it, so
// "a.ini.bak" has the extension ".bak".
QStringView extensionOf(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return fileName.sliced(dot);
}

bool isFolderToEnter(QStringView name)
{
    return !name.contains(u"..") && !name.endsWith(u'.');
}

// Linux lists a folder in no fixed order. Name order without regard to case is
// what the scanners' home platform gave; the exact spelling breaks ties between
// names that differ only in case, so the order never depends on the disk.
QFileInfoList entriesInNameOrder(const QString& folder)
{
    QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& left, const QFileInfo& right) {
        const int byName = left.fileName().compare(right.fileName(), Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return left.fileName() < right.fileName();
    });
    return entries;
}

void addScannerIfDescribed(const QString& folder, const QString& iniFile,
                           const DescriptionKeys& keys, ScannerArrays& arrays)
{
    const QString driverFile =
        platform::readProfileString(iniFile, keys.section, keys.driverKey, QString(), valueCapacity);
    if (driverFile.isEmpty())
        return;

    const QString scannerDir = platform::withTrailingSlash(folder);
    arrays.m_strLastScannerFolder = folder;
    arrays.m_arrScannerDirs.append(scannerDir);
    arrays.m_arrDriverFiles.append(scannerDir + driverFile);
    arrays.m_arrScannerNames.append(
        platform::readProfileString(iniFile, keys.section, productNameKey, QString(), valueCapacity));
    arrays.m_arrIniFiles.append(iniFile);
}

// `openFolders` holds the canonical paths of the folders being walked, so a
// symbolic link back up the tree is not walked again and again.
void searchFolder(const QString& folder, QStringView extension, bool recurse,
                  const DescriptionKeys& keys, QStringList& openFolders, ScannerArrays& arrays)
{
    const QFileInfoList entries = entriesInNameOrder(folder);
    if (entries.isEmpty())
        return;

    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    openFolders.append(canonicalFolder);
    const QString folderWithSlash = platform::withTrailingSlash(folder);

    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            if (!recurse || !isFolderToEnter(name) || openFolders.contains(entry.canonicalFilePath()))
                continue;
            searchFolder(folderWithSlash + name, extension, recurse, keys, openFolders, arrays);
            continue;
        }
        if (extensionOf(name).compare(extension, Qt::CaseInsensitive) != 0)
            continue;
        addScannerIfDescribed(folder, folderWithSlash + name, keys, arrays);
    }

    openFolders.removeLast();
}

} // namespace

bool FindScanners(const platform::Folders& folders, ScannerArrays& arrays)
{
    arrays = ScannerArrays();

    SearchScannerFolder(folders.twainFolder(), u".ini", true, arrays);
    return !arrays.m_arrDriverFiles.isEmpty();
}

void SearchScannerFolder(const QString& folder, QStringView extension, bool recurse,
                         ScannerArrays& arrays)
{
    const DescriptionKeys keys{res::loadString(res::stringId::DescriptionSection),
                               res::loadString(res::stringId::DriverKey)};
    QStringList openFolders;
    searchFolder(folder, extension, recurse, keys, openFolders, arrays);
}

} // namespace tintovar::scanner
