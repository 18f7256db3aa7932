#include "ScanImage.h"

#include <QProcess>
#include <QStandardPaths>

namespace tintovar::test {

namespace {

// The PNM header: magic, width, height and (except for bitmaps) the largest
// sample, separated by blanks, with "#" comments to the end of the line.
struct PnmHeader {
    QByteArray magic;
    int width = 0;
    int height = 0;
    int largestSample = 1;
    qsizetype dataStart = 0;
};

std::optional<PnmHeader> readHeader(const QByteArray& file)
{
    PnmHeader header;
    QList<QByteArray> fields;
    qsizetype position = 0;
    const int wanted = file.startsWith("P4") ? 3 : 4;
    while (fields.size() < wanted && position < file.size()) {
        const char character = file.at(position);
        if (character == '#') {
            position = file.indexOf('\n', position);
            if (position < 0)
                return std::nullopt;
            continue;
        }
        if (QChar::isSpace(character)) {
            ++position;
            continue;
        }
        qsizetype end = position;
        while (end < file.size() && !QChar::isSpace(file.at(end)))
            ++end;
        fields.append(file.mid(position, end - position));
        position = end;
    }
    if (fields.size() < wanted)
        return std::nullopt;
    header.magic = fields[0];
    header.width = fields[1].toInt();
    header.height = fields[2].toInt();
    if (wanted == 4)
        header.largestSample = fields[3].toInt();
    // One blank ends the header.
    header.dataStart = position + 1;
    return header;
}

std::optional<ReferencePage> decode(const QByteArray& file, QString& failure)
{
    const std::optional<PnmHeader> header = readHeader(file);
    if (!header || header->width <= 0 || header->height <= 0) {
        failure = QStringLiteral("scanimage gave no readable PNM header");
        return std::nullopt;
    }
    const QByteArray data = file.mid(header->dataStart);
    // scanimage writes the device's whole lines, which can be longer than the
    // header's width says, so the line length comes from the data.
    const qsizetype stride = data.size() / header->height;
    // PNM keeps 16-bit samples with the high byte first, and the high byte
    // is the 8-bit sample, so each sample's first byte is taken.
    const int sampleBytes = header->largestSample > 255 ? 2 : 1;

    ReferencePage page;
    page.width = header->width;
    page.height = header->height;
    page.rgb.resize(qsizetype(page.width) * page.height * 3);
    for (int line = 0; line < page.height; ++line) {
        const char* source = data.constData() + stride * line;
        char* target = page.rgb.data() + qsizetype(line) * page.width * 3;
        for (int pixel = 0; pixel < page.width; ++pixel) {
            char* rgb = target + pixel * 3;
            if (header->magic == "P6") {
                for (int channel = 0; channel < 3; ++channel)
                    rgb[channel] = source[(pixel * 3 + channel) * sampleBytes];
            } else if (header->magic == "P5") {
                rgb[0] = rgb[1] = rgb[2] = source[pixel * sampleBytes];
            } else if (header->magic == "P4") {
                const bool black = (static_cast<unsigned char>(source[pixel / 8]) & (0x80 >> (pixel % 8))) != 0;
                rgb[0] = rgb[1] = rgb[2] = black ? char(0) : char(0xFF);
            } else {
                failure = QStringLiteral("scanimage gave an unexpected PNM kind ") + QString::fromLatin1(header->magic);
                return std::nullopt;
            }
        }
    }
    return page;
}

} // namespace

QString scanimagePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("scanimage"));
}

std::optional<ReferencePage> scanWithScanimage(const QString& device, const QStringList& arguments, QString& failure)
{
    QProcess process;
    process.start(scanimagePath(), QStringList{QStringLiteral("--device-name=") + device,
                                               QStringLiteral("--format=pnm")} + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        failure = QStringLiteral("scanimage failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return std::nullopt;
    }
    return decode(process.readAllStandardOutput(), failure);
}

} // namespace tintovar::test
