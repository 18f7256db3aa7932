// Any bytes, of any length, as the preset file "hueset.qzc", opened as the
// program opens it, then one Add or Delete. Whatever the bytes:
// - the file is in the format exactly when it is a 768-byte header followed
//   by whole 256-byte records, and the count offered is the number of records
//   after the header, 0 for a file outside the format;
// - every preset in range reads as the 256 bytes at its place, and no other
//   number reads at all;
// - Add and Delete change nothing in a file outside the format, Add nothing
//   in a full file and Delete nothing for a number out of range; otherwise Add
//   leaves the old bytes followed by the new table, Delete the old bytes
//   without the record taken out, and a fresh open agrees;
// - a second copy cannot open the file while the first holds it, and no
//   other file is left beside it.

#include "FuzzSupport.h"

#include "presets/PresetFile.h"

#include <QDir>
#include <QStringList>

#include <cstdint>

namespace tintovar::fuzz {
namespace {

using presets::headerSize;
using presets::maximumPresetCount;
using presets::PresetFile;
using presets::recordSize;

enum class Operation { None, Add, Delete };

QByteArray tableBytes(const imaging::ToneTable& table)
{
    return QByteArray(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size()));
}

QString lengthText(const QByteArray& contents)
{
    return QStringLiteral("a file of %1 bytes").arg(contents.size());
}

void checkReads(PresetFile& file, const QByteArray& contents)
{
    const qsizetype length = contents.size();
    const bool inFormat = length >= headerSize && length % recordSize == 0;
    const int count = inFormat ? static_cast<int>(length / recordSize - 3) : 0;
    require(file.length() == length, "the length is the file's", lengthText(contents));
    require(file.isInFormat() == inFormat, "a file is in the format when it is the header and whole records",
            lengthText(contents));
    require(file.presetCount() == count, "the count is the records after the header, 0 outside the format",
            lengthText(contents));

    for (int number = -1; number <= count + 2; ++number) {
        const std::optional<imaging::ToneTable> table = file.readTable(number);
        if (number < 1 || number > count) {
            require(!table, "only a preset in range reads", QString::number(number));
            require(file.errorMessage().contains(file.path()), "a refused read names the file", file.errorMessage());
            continue;
        }
        require(table.has_value(), "every preset in range reads", QString::number(number));
        require(tableBytes(*table) == contents.sliced(headerSize + recordSize * (number - 1), recordSize),
                "a preset reads as the 256 bytes at its place", QString::number(number));
    }
}

// Opens the file as the program does, checks what it reads, runs the
// operation and checks the outcome; gives the bytes the file must now hold.
// The file is let go on return.
QByteArray runOperation(const QString& path, const QByteArray& before, Operation operation, int presetNumber,
                        const imaging::ToneTable& table)
{
    PresetFile file;
    require(file.open(path), "a preset file opens whatever it holds", file.errorMessage());
    checkReads(file, before);

    PresetFile secondCopy;
    require(!secondCopy.open(path), "a second copy cannot open the file the first holds");

    const int count = file.presetCount();
    QByteArray expected = before;
    bool succeeds = false;
    if (operation == Operation::Add) {
        succeeds = file.isInFormat() && count < maximumPresetCount;
        require(file.appendTable(table) == succeeds, "Add succeeds exactly for a file in the format with room",
                lengthText(before) + QStringLiteral(": ") + file.errorMessage());
        if (succeeds)
            expected += tableBytes(table);
    } else if (operation == Operation::Delete) {
        succeeds = file.isInFormat() && presetNumber >= 1 && presetNumber <= count;
        require(file.removePreset(presetNumber) == succeeds,
                "Delete succeeds exactly for a preset in range of a file in the format",
                lengthText(before) + QStringLiteral(", preset %1: ").arg(presetNumber) + file.errorMessage());
        if (succeeds)
            expected.remove(headerSize + recordSize * (presetNumber - 1), recordSize);
    }
    if (operation != Operation::None && !succeeds)
        require(file.errorMessage().contains(path), "a refused Add or Delete names the file", file.errorMessage());

    require(readWholeFile(path) == expected, "the file holds exactly what the operation leaves", lengthText(before));
    checkReads(file, expected);
    return expected;
}

void checkOperation(const QByteArray& before, Operation operation, int presetNumber,
                    const imaging::ToneTable& table)
{
    const QString folder = scratchFolder().path();
    const QString path = folder + QStringLiteral("/hueset.qzc");
    writeWholeFile(path, before);

    const QByteArray expected = runOperation(path, before, operation, presetNumber, table);

    PresetFile reopened;
    require(reopened.open(path), "the file opens again once let go", reopened.errorMessage());
    checkReads(reopened, expected);

    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    require(left == QStringList{QStringLiteral("hueset.qzc")}, "no other file is left beside the preset file",
            left.join(QLatin1Char(' ')));
}

} // namespace
} // namespace tintovar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto operation = static_cast<tintovar::fuzz::Operation>(input.ConsumeIntegralInRange<int>(0, 2));
    const int presetNumber = input.ConsumeIntegralInRange<int>(-1, 12);
    // A table that differs from input to input without using up the file's bytes.
    const auto step = input.ConsumeIntegral<std::uint8_t>();
    const auto start = input.ConsumeIntegral<std::uint8_t>();
    tintovar::imaging::ToneTable table{};
    for (std::size_t level = 0; level < table.size(); ++level)
        table[level] = static_cast<std::uint8_t>(start + step * level);

    tintovar::fuzz::checkOperation(tintovar::fuzz::takeRemainingBytes(input), operation, presetNumber, table);
    return 0;
}
