/*
 * Copies the built SANE driver into the temporary folder and writes its settings file, where the
 * caller's [Sane] lines precede the default device and log entries.
 */
#include "SaneScannerFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tintovar::test {

SaneScannerFolder::SaneScannerFolder(const QByteArray& options, const QByteArray& sane)
{
    const QString built = binaryDir() + QStringLiteral("/tintovar-sane-driver.so");
    if (!QFile::copy(built, driverPath()))
        ADD_FAILURE() << "cannot copy " << built.toStdString();
    writeFile(m_folder.filePath(QStringLiteral("sane-driver.conf")),
              "[Sane]\n" + sane + "\nDevice=test:0\nLogFile=calls.log\n\n[Options]\n" + options);
}

} // namespace tintovar::test
