/*
 * Prepares sample driver folders: each gets its own copy of the built sample driver plus a
 * settings file that switches the call log on, so a test loads a private copy and reads back every
 * call.
 */
#include "SampleDriverFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tintovar::test {

QString builtLibrary(const QString& fileName)
{
    return binaryDir() + QLatin1Char('/') + fileName;
}

SampleDriverFolder::SampleDriverFolder(const QByteArray& settings)
{
    const QString built = builtLibrary(QStringLiteral("tintovar-sample-driver.so"));
    if (!QFile::copy(built, driverPath()))
        ADD_FAILURE() << "cannot copy " << built.toStdString();
    writeSettings(settings);
}

void SampleDriverFolder::writeSettings(const QByteArray& settings) const
{
    // Each write puts the log line first in [Driver], so callers pass only their extra keys and
    // logging stays on after a rewrite.
    writeFile(filePath(QStringLiteral("sample-driver.conf")),
              "[Driver]\nLogFile=calls.log\n" + settings);
}

} // namespace tintovar::test
