// Any bytes as a scanner description file somewhere under the TWAIN folder,
// walked the way discovery walks it. Whatever the bytes:
// - the four arrays stay of equal length, with at most the one scanner the
//   file can describe, and only a file ending in ".ini" describes one;
// - a scanner found lies in the file's folder (ending in "/"), its driver is
//   that folder followed by a non-empty INTERFACE value of at most 255
//   characters, its name at most 255 characters, and the folder of the last
//   description is the file's folder as the walk spelt it;
// - once the writer has put an INTERFACE and a PRODUCTNAME into the same
//   file, discovery finds exactly that driver and that name.

#include "FuzzSupport.h"

#include "platform/ProfileFile.h"
#include "res/StringTable.h"
#include "scanner/Discovery.h"

#include <QDir>

#include <array>
#include <cstdint>

namespace tintovar::fuzz {
namespace {

using scanner::ScannerArrays;

constexpr int maximumValueLength = 255;

// Where the file lies below the TWAIN folder, and under which name; the
// names mix the case of ".ini", and two of them only look like one.
struct Placement {
    QStringView folder;
    QStringView name;
    bool describes;
};

constexpr std::array<Placement, 5> placements{{
    {u"", u"scanner.ini", true},
    {u"Vendor/Model 2400", u"MODEL.INI", true},
    {u"a/b/c", u"Flatbed.Ini", true},
    {u"Vendor", u"scanner.ini.bak", false},
    {u"Vendor", u"scanner.inix", false},
}};

ScannerArrays walk(const QString& root)
{
    ScannerArrays arrays;
    scanner::SearchScannerFolder(root, u".ini", true, arrays);
    const qsizetype count = arrays.m_arrDriverFiles.size();
    require(arrays.m_arrScannerDirs.size() == count && arrays.m_arrScannerNames.size() == count
                && arrays.m_arrIniFiles.size() == count,
            "the four arrays have equal lengths");
    return arrays;
}

// What a read gives for a value written as `value`, cut to 255 characters.
QString readBack(const QString& value)
{
    QString text = value.trimmed();
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        text = text.sliced(1, text.size() - 2);
    if (text.size() > maximumValueLength)
        text.truncate(text.at(maximumValueLength - 1).isHighSurrogate() ? maximumValueLength - 1 : maximumValueLength);
    return text;
}

void checkFound(const ScannerArrays& arrays, const QString& folder, const QString& path)
{
    const QString scannerDir = folder + u'/';
    require(arrays.m_arrScannerDirs.front() == scannerDir, "the scanner's folder is the file's, ending in '/'",
            arrays.m_arrScannerDirs.front());
    require(arrays.m_arrIniFiles.front() == path, "the description is the file", arrays.m_arrIniFiles.front());
    const QString& driver = arrays.m_arrDriverFiles.front();
    require(driver.startsWith(scannerDir) && driver.size() > scannerDir.size()
                && driver.size() - scannerDir.size() <= maximumValueLength,
            "the driver is the folder and a value of 1 to 255 characters", driver);
    require(arrays.m_arrScannerNames.front().size() <= maximumValueLength, "a name keeps at most 255 characters",
            arrays.m_arrScannerNames.front());
    require(arrays.m_strLastScannerFolder == folder, "the last folder is the file's, as the walk spelt it",
            arrays.m_strLastScannerFolder);
}

void checkDescription(const QByteArray& contents, const Placement& placement, const QString& productName)
{
    const QString root = scratchFolder().path() + QStringLiteral("/twain_32");
    QDir(root).removeRecursively();
    const QString folder = placement.folder.isEmpty() ? root : root + u'/' + placement.folder.toString();
    require(QDir().mkpath(folder), "the scanner folder can be made", folder);
    // The walk spells the root as given and every folder below it without a
    // trailing "/".
    const QString walkedFolder = placement.folder.isEmpty() ? root : folder;
    const QString path = folder + u'/' + placement.name.toString();
    writeWholeFile(path, contents);

    const ScannerArrays arrays = walk(root);
    require(arrays.m_arrDriverFiles.size() <= (placement.describes ? 1 : 0),
            "only a file ending in .ini describes a scanner, and one file at most one");
    if (!arrays.m_arrDriverFiles.isEmpty())
        checkFound(arrays, walkedFolder, path);

    const QString section = res::loadString(res::stringId::DescriptionSection);
    const QString driverKey = res::loadString(res::stringId::DriverKey);
    if (!platform::writeProfileStrings(path, {{section, driverKey, QStringLiteral("driver.so")},
                                              {section, QStringLiteral("PRODUCTNAME"), productName}}))
        return;
    const ScannerArrays described = walk(root);
    if (!placement.describes) {
        require(described.m_arrDriverFiles.isEmpty(), "a file not ending in .ini describes nothing");
        return;
    }
    require(described.m_arrDriverFiles.size() == 1, "a file given a driver describes one scanner");
    checkFound(described, walkedFolder, path);
    require(described.m_arrDriverFiles.front() == folder + QStringLiteral("/driver.so"),
            "the driver found is the one written", described.m_arrDriverFiles.front());
    require(described.m_arrScannerNames.front() == readBack(productName), "the name found is the one written",
            described.m_arrScannerNames.front());
}

} // namespace
} // namespace tintovar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using tintovar::fuzz::placements;
    FuzzedDataProvider input(data, size);
    const auto& placement = placements[input.ConsumeIntegralInRange<std::size_t>(0, placements.size() - 1)];
    const QString productName = tintovar::fuzz::takeText(input, 300);
    tintovar::fuzz::checkDescription(tintovar::fuzz::takeRemainingBytes(input), placement, productName);
    return 0;
}
