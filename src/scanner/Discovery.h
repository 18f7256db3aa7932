#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tintovar::platform {
class Folders;
}

// Finds the installed scanners by their description files: profile files with
// the extension ".ini" anywhere under the TWAIN folder whose section "DS" names
// a driver library in the key "INTERFACE".
namespace tintovar::scanner {

// One entry per scanner found; index i of every array describes the same
// scanner, so the arrays always have equal lengths.
struct ScannerArrays {
    QStringList m_arrScannerNames;  // "PRODUCTNAME", possibly empty
    QStringList m_arrDriverFiles;   // scanner folder + "INTERFACE"
    QStringList m_arrIniFiles;      // the description file
    QStringList m_arrScannerDirs;   // the description file's folder, ending in "/"

    // The folder of the last description file accepted, spelt as the walk
    // reached it (the root ends in "/", its subfolders do not). The scanner
    // selection dialog takes its language file from here.
    QString m_strLastScannerFolder;
};

// Empties `arrays` and walks the TWAIN folder. True when at least one scanner
// was found.
bool FindScanners(const platform::Folders& folders, ScannerArrays& arrays);

// Appends the scanners described by files ending in `extension` (compared
// without regard to case) in `folder` and, with `recurse`, in its subfolders,
// depth first. Entries are taken in name order without regard to case, folders
// and files interleaved, so every machine lists the scanners alike.
void SearchScannerFolder(const QString& folder, QStringView extension, bool recurse,
                         ScannerArrays& arrays);

} // namespace tintovar::scanner
