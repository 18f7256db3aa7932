/*
 * Chooses which of the found scanner names to preselect, and words the message shown when no
 * scanner was found. The two functions share no state.
 */
#include "scanner/ScannerChoice.h"

#include "platform/Folders.h"

namespace tintovar::scanner {

int preselectedScanner(const QStringList& names, const QString& wanted)
{
    // An empty list gives -1 even when `wanted` is empty, so a caller never gets index 0 of an
    // empty list.
    if (names.isEmpty())
        return -1;
    if (wanted.isEmpty())
        return 0;
    // The last of several equal names wins.
    for (qsizetype index = names.size() - 1; index >= 0; --index) {
        if (names[index].compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(index);
    }
    return -1;
}

QString noScannerFoundText(const platform::Folders& folders)
{
    // The %1 is filled with the TWAIN folder of `folders`, the place where the .ini files were
    // searched.
    return QStringLiteral("No scanner found in %1: no .ini file there names a driver in section [DS], key "
                          "INTERFACE. Choose another installation with --root DIR or the environment variable "
                          "TINTOVAR_ROOT, or lay out the sample scanners with tintovar-sample DIR.")
        .arg(folders.twainFolder());
}

} // namespace tintovar::scanner
