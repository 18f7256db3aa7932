#pragma once

#include <QString>
#include <QStringList>

namespace tintovar::platform {
class Folders;
}

// Which of the scanners found is meant, worked out without the scanner list:
// the list dialog preselects by this rule and the command-line scanner
// chooses by it.
namespace tintovar::scanner {

// The index of the last name equal to `wanted` without regard to case; the
// first entry when `wanted` is empty; -1 when no name matches (or `names` is
// empty).
int preselectedScanner(const QStringList& names, const QString& wanted);

// Says that no scanner was found, naming the folder searched and how to
// choose another root.
QString noScannerFoundText(const platform::Folders& folders);

} // namespace tintovar::scanner
