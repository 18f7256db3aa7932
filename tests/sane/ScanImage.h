#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tintovar::test {

// A page as SANE's own command-line frontend scans it, turned into lines of
// red, green, blue bytes.
struct ReferencePage {
    int width = 0;   // pixels per line
    int height = 0;  // lines
    QByteArray rgb;  // height lines of width x 3 bytes

    const char* line(int index) const { return rgb.constData() + qsizetype(index) * width * 3; }
};

// Where scanimage is installed; empty when it is not.
QString scanimagePath();

// Runs scanimage on `device` with `arguments`, asking for PNM. Nothing, with
// the reason in `failure`, when it fails or its output cannot be read.
std::optional<ReferencePage> scanWithScanimage(const QString& device, const QStringList& arguments, QString& failure);

} // namespace tintovar::test
