// Any text as a language file, stored in each encoding a driver package may
// use (UTF-8 with and without a byte-order mark, UTF-16 in either byte order,
// Windows-1252) under a name in any case, and any language name as the
// section. For every key the program looks up, with the capacity it uses:
// - the text is the same whatever the encoding and the case of the file name;
// - section and key names match without regard to case;
// - the text never exceeds the capacity, and a smaller capacity gives a
//   prefix of what a larger one gives;
// - a section or key that cannot be in the file gives the English default;
// - the label rules keep a prefix of the text: up to the first ":", or up to
//   the first "." with ":" added.

#include "FuzzSupport.h"

#include "i18n/LanguageText.h"

#include <QDir>
#include <QList>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdint>

namespace tintovar::fuzz {
namespace {

using i18n::labelCapacity;
using i18n::lookupText;
using i18n::textCapacity;

struct ProgramKey {
    QStringView key;
    QStringView defaultText;
    int capacity;
};

// The keys the dialogs look up, with their English defaults and capacities.
constexpr std::array<ProgramKey, 24> programKeys{{
    {u"Tintovar", u"Tintovar:", labelCapacity},
    {u"Custom", u"Custom", labelCapacity},
    {u"szAdjustment", u"Adjust", labelCapacity},
    {u"IDC_Profile", u"Custom Management", labelCapacity},
    {u"IDC_Brightness", u"Brightness:", labelCapacity},
    {u"IDC_Contrast", u"Contrast:", labelCapacity},
    {u"szHighlight", u"Highlight:", labelCapacity},
    {u"szShadow", u"Shadow:", labelCapacity},
    {u"szGamma", u"Gamma:", labelCapacity},
    {u"IDC_DingBrowse", u"Browse", labelCapacity},
    {u"IDC_Scan", u"Scan", textCapacity},
    {u"ID_CANCEL", u"Cancel", textCapacity},
    {u"Add", u"Add", textCapacity},
    {u"Delete", u"Delete", textCapacity},
    {u"szReset", u"Reset", textCapacity},
    {u"List", u"List", textCapacity},
    {u"IDC_OK", u"OK", textCapacity},
    {u"IDD_SaveProfileDlg", u"Add Confirm", textCapacity},
    {u"Err129", u"Scanner not found!", textCapacity},
    {u"Err6", u"", textCapacity},
    {u"IDC_027", u"Select Scanner", textCapacity},
    {u"IDC_016", u"OK", textCapacity},
    {u"LANGUAGE", u"", textCapacity},
    {u"Language", u"", textCapacity},
}};

// Only the ASCII letters change case, so the names stay equal without regard
// to case under any rule.
QString swapAsciiCase(QStringView text)
{
    QString swapped = text.toString();
    for (QChar& character : swapped) {
        const char16_t unit = character.unicode();
        if (unit >= u'a' && unit <= u'z')
            character = QChar(unit - u'a' + u'A');
        else if (unit >= u'A' && unit <= u'Z')
            character = QChar(unit - u'A' + u'a');
    }
    return swapped;
}

QByteArray encoded(QStringConverter::Encoding encoding, const QString& text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// The file's text in each encoding that reads back as that same text. A
// Windows-1252 file is one that is not UTF-8; text that comes out as valid
// UTF-8 in Windows-1252 (or starts like a byte-order mark) is read as UTF-8
// by design and left out.
QList<QByteArray> storedForms(const QString& text)
{
    QList<QByteArray> forms{
        QByteArray("\xEF\xBB\xBF") + encoded(QStringConverter::Utf8, text),
        QByteArray("\xFF\xFE") + encoded(QStringConverter::Utf16LE, text),
        QByteArray("\xFE\xFF") + encoded(QStringConverter::Utf16BE, text),
    };
    if (!text.startsWith(QChar(0xFEFF)))
        forms.append(encoded(QStringConverter::Utf8, text));

    QStringEncoder windows1252("windows-1252");
    const QByteArray bytes = windows1252.encode(text);
    const bool outsideAscii = std::any_of(bytes.cbegin(), bytes.cend(), [](char byte) { return (byte & 0x80) != 0; });
    const bool readsAsUtf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    const bool startsLikeAMark =
        bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!windows1252.hasError() && !startsLikeAMark && (!outsideAscii || !readsAsUtf8))
        forms.append(bytes);
    return forms;
}

void removeFiles(const QString& folder)
{
    QDir directory(folder);
    for (const QString& name : directory.entryList(QDir::Files | QDir::Hidden))
        directory.remove(name);
}

QList<QString> lookUp(const QString& path, const QString& language, const QList<ProgramKey>& keys, int capacity = 0)
{
    QList<QString> texts;
    for (const ProgramKey& programKey : keys) {
        texts.append(lookupText(path, language, programKey.key, programKey.defaultText.toString(),
                                capacity > 0 ? capacity : programKey.capacity));
    }
    return texts;
}

void checkLookups(const QString& fileText, const QString& language, const QList<ProgramKey>& keys, int fileChoice,
                  bool upperCaseName)
{
    const QString folder = scratchFolder().path();
    const std::array<QString, 3> paths{i18n::vizudIniPath(folder), i18n::scannerIniPath(folder),
                                       i18n::grabwellLanguagePath(folder)};
    const QString path = paths[static_cast<std::size_t>(fileChoice)];
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const QString name = path.sliced(nameStart);
    const QString storedPath = path.first(nameStart) + (upperCaseName ? name.toUpper() : name.toLower());

    std::optional<QList<QString>> texts;
    for (const QByteArray& form : storedForms(fileText)) {
        removeFiles(folder);
        writeWholeFile(storedPath, form);
        const QList<QString> found = lookUp(path, language, keys);
        if (texts) {
            require(found == *texts, "a language file reads the same in every encoding",
                    QString::fromLatin1(form.toHex(' ')));
            continue;
        }
        texts = found;
        require(lookUp(path, swapAsciiCase(language), keys) == found,
                "the language name matches without regard to case", language);
        QList<ProgramKey> swappedKeys;
        QList<QString> swappedNames;
        for (const ProgramKey& programKey : keys)
            swappedNames.append(swapAsciiCase(programKey.key));
        for (qsizetype index = 0; index < keys.size(); ++index)
            swappedKeys.append({swappedNames[index], keys[index].defaultText, keys[index].capacity});
        require(lookUp(path, language, swappedKeys) == found, "keys match without regard to case", language);

        const QList<QString> wide = lookUp(path, language, keys, textCapacity);
        for (qsizetype index = 0; index < keys.size(); ++index) {
            const QString& text = found[index];
            const int capacity = keys[index].capacity;
            require(text.size() <= capacity - 1, "a text fits its capacity", text);
            require(wide[index].startsWith(text) && text.size() >= qMin(wide[index].size(), qsizetype(capacity - 1)) - 1,
                    "a smaller capacity keeps a prefix, at most one unit short", text);

            const QString cut = i18n::cutAtFirst(text, u':');
            require(text.startsWith(cut) && !cut.contains(u':'), "a label cut at ':' is the text before it", cut);
            const QString label = i18n::cutAtDotAndAddColon(text);
            require(label.endsWith(u':') && text.startsWith(label.chopped(1)) && !label.chopped(1).contains(u'.'),
                    "a label cut at '.' is the text before it and ':'", label);
        }

        // No section name holds "]" and no key "=", so these are never found.
        for (const ProgramKey& programKey : keys) {
            const QString defaultText = programKey.defaultText.toString();
            const QString expected = defaultText.left(programKey.capacity - 1);
            require(lookupText(path, language + u']', programKey.key, defaultText, programKey.capacity) == expected,
                    "a missing section gives the default");
            require(lookupText(path, language, programKey.key.toString() + u'=', defaultText, programKey.capacity)
                        == expected,
                    "a missing key gives the default");
        }
    }
    removeFiles(folder);
}

} // namespace
} // namespace tintovar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using tintovar::fuzz::programKeys;
    FuzzedDataProvider input(data, size);
    const int fileChoice = input.ConsumeIntegralInRange<int>(0, 2);
    const bool upperCaseName = input.ConsumeBool();
    // A few of the program's keys each time: they all take the same road.
    QList<tintovar::fuzz::ProgramKey> keys;
    for (int count = 0; count < 3; ++count)
        keys.append(programKeys[input.ConsumeIntegralInRange<std::size_t>(0, programKeys.size() - 1)]);
    const QString language = tintovar::fuzz::takeText(input, 40);
    const QString fileText = QString::fromUtf8(tintovar::fuzz::takeRemainingBytes(input));
    tintovar::fuzz::checkLookups(fileText, language, keys, fileChoice, upperCaseName);
    return 0;
}
