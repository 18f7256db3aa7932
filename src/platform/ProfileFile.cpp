#include "platform/ProfileFile.h"

#include "platform/Folders.h"
#include "platform/MessageService.h"
#include "platform/SafeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <climits>
#include <optional>

namespace tintovar::platform {

namespace {

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

constexpr QByteArrayView utf8ByteOrderMark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView utf16LittleEndianByteOrderMark("\xFF\xFE", 2);
constexpr QByteArrayView utf16BigEndianByteOrderMark("\xFE\xFF", 2);
constexpr const char* windows1252Name = "windows-1252";

// The file's own byte-order mark is taken off before decoding; one met later
// is part of the text and must survive. Each piece of bytes is complete in
// itself, so a sequence cut short at its end is an error, not something to wait
// for.
constexpr QStringConverter::Flags converterFlags =
    QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;

QStringDecoder makeDecoder(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringDecoder(QStringConverter::Utf8, converterFlags);
    case Encoding::Utf16LittleEndian:
        return QStringDecoder(QStringConverter::Utf16LE, converterFlags);
    case Encoding::Utf16BigEndian:
        return QStringDecoder(QStringConverter::Utf16BE, converterFlags);
    case Encoding::Windows1252:
        return QStringDecoder(windows1252Name, converterFlags);
    }
    return {};
}

QStringEncoder makeEncoder(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringEncoder(QStringConverter::Utf8, converterFlags);
    case Encoding::Utf16LittleEndian:
        return QStringEncoder(QStringConverter::Utf16LE, converterFlags);
    case Encoding::Utf16BigEndian:
        return QStringEncoder(QStringConverter::Utf16BE, converterFlags);
    case Encoding::Windows1252:
        return QStringEncoder(windows1252Name, converterFlags);
    }
    return {};
}

QString decode(QByteArrayView bytes, Encoding encoding)
{
    QStringDecoder decoder = makeDecoder(encoding);
    return decoder.decode(bytes);
}

// Empty when `text` holds a character the encoding cannot represent (only
// possible for Windows-1252).
std::optional<QByteArray> encode(const QString& text, Encoding encoding)
{
    QStringEncoder encoder = makeEncoder(encoding);
    QByteArray bytes = encoder.encode(text);
    if (!encoder.isValid() || encoder.hasError())
        return std::nullopt;
    return bytes;
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, converterFlags);
    // The decoder only runs when its result is turned into a string.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// A line-end character in the file's encoding: one byte, or one UTF-16 unit.
QByteArray encodedAscii(char character, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LittleEndian:
        return QByteArray(1, character) + QByteArray(1, '\0');
    case Encoding::Utf16BigEndian:
        return QByteArray(1, '\0') + QByteArray(1, character);
    case Encoding::Utf8:
    case Encoding::Windows1252:
        break;
    }
    return QByteArray(1, character);
}

struct Line {
    QByteArray content;  // as found in the file, without the line end
    QByteArray ending;   // LF or CR LF in the file's encoding; empty on a last line without one
    QString text;        // the content decoded
};

// The file as lines of raw bytes. A write re-encodes only the lines it changes
// or adds, so every other line goes back exactly as it was read, whatever it
// holds.
struct ProfileDocument {
    Encoding encoding = Encoding::Utf8;
    QByteArray byteOrderMark;
    QList<Line> lines;
};

QList<Line> splitLines(QByteArrayView body, Encoding encoding)
{
    const QByteArray lineFeed = encodedAscii('\n', encoding);
    const QByteArray carriageReturn = encodedAscii('\r', encoding);
    const qsizetype unitSize = lineFeed.size();

    QList<Line> lines;
    qsizetype lineStart = 0;
    for (qsizetype position = 0; position + unitSize <= body.size(); position += unitSize) {
        if (body.sliced(position, unitSize) != lineFeed)
            continue;
        QByteArrayView content = body.sliced(lineStart, position - lineStart);
        QByteArray ending = lineFeed;
        if (content.endsWith(carriageReturn)) {
            content.chop(unitSize);
            ending.prepend(carriageReturn);
        }
        lines.append({content.toByteArray(), ending, decode(content, encoding)});
        lineStart = position + unitSize;
    }
    if (lineStart < body.size()) {
        const QByteArrayView content = body.sliced(lineStart);
        lines.append({content.toByteArray(), {}, decode(content, encoding)});
    }
    return lines;
}

ProfileDocument parseDocument(const QByteArray& bytes)
{
    ProfileDocument document;
    if (bytes.startsWith(utf8ByteOrderMark)) {
        document.byteOrderMark = utf8ByteOrderMark.toByteArray();
    } else if (bytes.startsWith(utf16LittleEndianByteOrderMark)) {
        document.encoding = Encoding::Utf16LittleEndian;
        document.byteOrderMark = utf16LittleEndianByteOrderMark.toByteArray();
    } else if (bytes.startsWith(utf16BigEndianByteOrderMark)) {
        document.encoding = Encoding::Utf16BigEndian;
        document.byteOrderMark = utf16BigEndianByteOrderMark.toByteArray();
    } else if (!isValidUtf8(bytes)) {
        // Files saved by Windows editors in the "ANSI" code page.
        document.encoding = Encoding::Windows1252;
    }
    const QByteArrayView body = QByteArrayView(bytes).sliced(document.byteOrderMark.size());
    document.lines = splitLines(body, document.encoding);
    return document;
}

QByteArray serialize(const ProfileDocument& document)
{
    QByteArray bytes = document.byteOrderMark;
    for (const Line& line : document.lines)
        bytes += line.content + line.ending;
    return bytes;
}

// Added lines end the way the file's first line does, so a CR LF file stays CR LF.
QByteArray lineEnding(const ProfileDocument& document)
{
    for (const Line& line : document.lines) {
        if (!line.ending.isEmpty())
            return line.ending;
    }
    return encodedAscii('\n', document.encoding);
}

std::optional<ProfileDocument> loadDocument(const QString& path, QString* errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText != nullptr)
            *errorText = fileErrorText(path, file.errorString());
        return std::nullopt;
    }
    return parseDocument(file.readAll());
}

bool sameName(QStringView left, QStringView right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

bool isBlankOrComment(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'));
}

std::optional<QString> sectionName(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype closing = trimmed.indexOf(QLatin1Char(']'));
    if (closing < 0)
        return std::nullopt;
    return trimmed.sliced(1, closing - 1).trimmed();
}

struct KeyLine {
    QString key;
    qsizetype valueStart = 0;  // past "=" and the spaces after it
};

std::optional<KeyLine> keyLine(const QString& text)
{
    if (isBlankOrComment(text) || sectionName(text))
        return std::nullopt;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    qsizetype valueStart = equals + 1;
    while (valueStart < text.size() && (text.at(valueStart) == QLatin1Char(' ') || text.at(valueStart) == QLatin1Char('\t')))
        ++valueStart;
    return KeyLine{text.first(equals).trimmed(), valueStart};
}

// The lines of a section: its header and the lines up to the next header.
// Lines before the first header belong to no section.
struct SectionRange {
    qsizetype header = 0;
    qsizetype end = 0;  // one past the section's last line
};

// Names in the file are read without the spaces around them, so the names
// asked for are compared the same way.
std::optional<SectionRange> findSection(const ProfileDocument& document, QStringView section)
{
    const QStringView wanted = section.trimmed();
    const qsizetype lineCount = document.lines.size();
    for (qsizetype index = 0; index < lineCount; ++index) {
        const std::optional<QString> name = sectionName(document.lines.at(index).text);
        if (!name || !sameName(*name, wanted))
            continue;
        qsizetype end = index + 1;
        while (end < lineCount && !sectionName(document.lines.at(end).text))
            ++end;
        return SectionRange{index, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> findKey(const ProfileDocument& document, SectionRange range, QStringView key)
{
    const QStringView wanted = key.trimmed();
    for (qsizetype index = range.header + 1; index < range.end; ++index) {
        const std::optional<KeyLine> line = keyLine(document.lines.at(index).text);
        if (line && sameName(line->key, wanted))
            return index;
    }
    return std::nullopt;
}

std::optional<QString> rawValueIn(const ProfileDocument& document, QStringView section, QStringView key)
{
    const std::optional<SectionRange> range = findSection(document, section);
    if (!range)
        return std::nullopt;
    const std::optional<qsizetype> index = findKey(document, *range, key);
    if (!index)
        return std::nullopt;
    const QString& text = document.lines.at(*index).text;
    return text.sliced(keyLine(text)->valueStart);
}

std::optional<QString> readRawValue(const QString& path, QStringView section, QStringView key)
{
    const std::optional<ProfileDocument> document = loadDocument(findExistingPath(path), nullptr);
    if (!document)
        return std::nullopt;
    return rawValueIn(*document, section, key);
}

QString withoutSpacesAndQuotes(const QString& rawValue)
{
    const QString value = rawValue.trimmed();
    if (value.size() < 2)
        return value;
    const QChar first = value.front();
    const bool isQuote = first == QLatin1Char('"') || first == QLatin1Char('\'');
    if (!isQuote || value.back() != first)
        return value;
    return value.sliced(1, value.size() - 2);
}

QString cutToCapacity(const QString& text, int capacity)
{
    const qsizetype limit = std::max<qsizetype>(qsizetype(capacity) - 1, 0);
    if (text.size() <= limit)
        return text;
    qsizetype kept = limit;
    // Half of a surrogate pair is not a character; drop it with its partner.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.first(kept);
}

// Numbers beyond the range of int saturate at its ends.
int leadingInteger(QStringView text)
{
    qsizetype position = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        ++position;
    }
    constexpr qint64 magnitudeLimit = qint64(INT_MAX) + 1;
    qint64 magnitude = 0;
    for (; position < text.size(); ++position) {
        const char16_t character = text.at(position).unicode();
        if (character < u'0' || character > u'9')
            break;
        magnitude = std::min(magnitude * 10 + (character - u'0'), magnitudeLimit);
    }
    const qint64 value = negative ? -magnitude : magnitude;
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

bool containsLineBreak(QStringView text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Inserts `text` as the line at `index`. A last line without a line end gets
// one first, or the new line would run on from it.
bool insertLine(ProfileDocument& document, qsizetype index, const QString& text)
{
    const std::optional<QByteArray> content = encode(text, document.encoding);
    if (!content)
        return false;
    const QByteArray ending = lineEnding(document);
    if (index > 0 && document.lines[index - 1].ending.isEmpty())
        document.lines[index - 1].ending = ending;
    document.lines.insert(index, Line{*content, ending, text});
    return true;
}

bool replaceLine(ProfileDocument& document, qsizetype index, const QString& text)
{
    const std::optional<QByteArray> content = encode(text, document.encoding);
    if (!content)
        return false;
    Line& line = document.lines[index];
    line.content = *content;
    line.text = text;
    return true;
}

// A new key goes straight after the last line of its section that is neither
// blank nor a comment; the blank lines and comments that usually lead into
// the next section stay in front of it.
qsizetype insertionPoint(const ProfileDocument& document, SectionRange range)
{
    qsizetype point = range.header + 1;
    for (qsizetype index = range.header + 1; index < range.end; ++index) {
        if (!isBlankOrComment(document.lines.at(index).text))
            point = index + 1;
    }
    return point;
}

QString keyLineText(QStringView key, const QString& value)
{
    return key.toString() + QLatin1Char('=') + value;
}

// False when the value cannot be represented in the file's encoding.
bool setValue(ProfileDocument& document, QStringView section, QStringView key, const QString& givenValue)
{
    // Reading drops the spaces around a value, so they carry nothing; written,
    // a leading one would join the spaces kept after "=", and each write of
    // the same value would add one more.
    const QString value = givenValue.trimmed();
    const std::optional<SectionRange> range = findSection(document, section);
    if (range) {
        if (const std::optional<qsizetype> index = findKey(document, *range, key)) {
            const QString& text = document.lines.at(*index).text;
            return replaceLine(document, *index, text.first(keyLine(text)->valueStart) + value);
        }
        return insertLine(document, insertionPoint(document, *range), keyLineText(key, value));
    }

    // Check every new line first, so a failure leaves the document as it was.
    const QString header = QLatin1Char('[') + section.toString() + QLatin1Char(']');
    const QString keyText = keyLineText(key, value);
    if (!encode(header, document.encoding) || !encode(keyText, document.encoding))
        return false;
    // A blank line sets the new section apart from the one before it.
    if (!document.lines.isEmpty() && !document.lines.back().text.trimmed().isEmpty())
        insertLine(document, document.lines.size(), QString());
    insertLine(document, document.lines.size(), header);
    insertLine(document, document.lines.size(), keyText);
    return true;
}

// An existing file is found whatever the case of its name; a new one is made
// in the existing folder (again whatever its case) under the name asked for.
QString pathForWriting(const QString& path)
{
    const QString existing = findExistingPath(path);
    if (QFileInfo::exists(existing))
        return existing;
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    if (lastSlash < 0)
        return path;
    return findExistingPath(path.first(lastSlash + 1)) + path.sliced(lastSlash + 1);
}

bool fail(QString* errorText, const QString& reason)
{
    if (errorText != nullptr)
        *errorText = reason;
    return false;
}

QString stringValue(const std::optional<QString>& rawValue, const QString& defaultValue, int capacity)
{
    return cutToCapacity(rawValue ? withoutSpacesAndQuotes(*rawValue) : defaultValue, capacity);
}

int integerValue(const std::optional<QString>& rawValue, int defaultValue)
{
    if (!rawValue)
        return defaultValue;
    return leadingInteger(withoutSpacesAndQuotes(*rawValue));
}

// A name that a read would split differently is refused: the section would
// be appended again at every write and never found, the key would be taken for
// a comment or a section header.
bool isReadableName(QStringView section, QStringView key)
{
    const QStringView trimmedKey = key.trimmed();
    return !section.contains(u']') && !key.contains(u'=') && !trimmedKey.startsWith(u';')
           && !trimmedKey.startsWith(u'[');
}

// `fileName` names the file in the refusal.
bool checkEntries(const QList<ProfileEntry>& entries, const QString& fileName, QString* errorText)
{
    for (const ProfileEntry& entry : entries) {
        if (entry.key.trimmed().isEmpty())
            return fail(errorText, QStringLiteral("No key was named for the file “%1”.").arg(fileName));
        // A line break would split the entry and leave a stray line behind.
        if (containsLineBreak(entry.section) || containsLineBreak(entry.key) || containsLineBreak(entry.value))
            return fail(errorText, QStringLiteral("A section, key or value for the file “%1” holds a line break.").arg(fileName));
        if (!isReadableName(entry.section, entry.key)) {
            return fail(errorText, QStringLiteral("The section “%1” or the key “%2” could not be read back from the "
                                                  "file “%3”: a section name ends at “]”, a key at “=”, and a line "
                                                  "that starts with “;” or “[” holds no key.")
                                       .arg(entry.section, entry.key, fileName));
        }
    }
    return true;
}

// A UTF-16 file with an odd number of bytes was cut off inside a character.
// Lines added after its last one would start half a unit out of step and read
// as other characters, so such a file is not written at all.
bool endsInsideUtf16Unit(const ProfileDocument& document)
{
    const bool utf16 = document.encoding == Encoding::Utf16LittleEndian || document.encoding == Encoding::Utf16BigEndian;
    return utf16 && !document.lines.isEmpty() && document.lines.back().content.size() % 2 != 0;
}

// A file is taken for Windows-1252 only because it is not UTF-8. A write that
// replaces the line holding its only such bytes can leave valid UTF-8 behind,
// and the next read would take every other character outside ASCII for
// something else ("Ã©" for "é").
bool wouldReadAsUtf8(const ProfileDocument& document)
{
    if (document.encoding != Encoding::Windows1252)
        return false;
    const QByteArray bytes = serialize(document);
    const bool outsideAscii = std::any_of(bytes.cbegin(), bytes.cend(), [](char byte) { return (byte & 0x80) != 0; });
    return outsideAscii && isValidUtf8(bytes);
}

bool setEntries(ProfileDocument& document, const QList<ProfileEntry>& entries, const QString& fileName,
                QString* errorText)
{
    if (endsInsideUtf16Unit(document)) {
        return fail(errorText, QStringLiteral("The file “%1” ends in the middle of a UTF-16 character, so it is "
                                              "left as it is.")
                                   .arg(fileName));
    }
    for (const ProfileEntry& entry : entries) {
        if (!setValue(document, entry.section, entry.key, entry.value)) {
            return fail(errorText, QStringLiteral("The file “%1” is kept in the Windows-1252 character set, "
                                                  "which cannot hold all the characters of “%2”.")
                                       .arg(fileName, entry.value));
        }
    }
    if (wouldReadAsUtf8(document)) {
        return fail(errorText, QStringLiteral("The file “%1” is kept in the Windows-1252 character set; changed, "
                                              "its bytes would read as UTF-8 and its other texts would change, so "
                                              "it is left as it is.")
                                   .arg(fileName));
    }
    return true;
}

} // namespace

QString readProfileString(const QString& path, QStringView section, QStringView key,
                          const QString& defaultValue, int capacity)
{
    return stringValue(readRawValue(path, section, key), defaultValue, capacity);
}

int readProfileInt(const QString& path, QStringView section, QStringView key, int defaultValue)
{
    return integerValue(readRawValue(path, section, key), defaultValue);
}

bool writeProfileString(const QString& path, QStringView section, QStringView key,
                        const QString& value, QString* errorText)
{
    return writeProfileStrings(path, {{section.toString(), key.toString(), value}}, errorText);
}

bool writeProfileStrings(const QString& path, const QList<ProfileEntry>& entries, QString* errorText)
{
    if (!checkEntries(entries, path, errorText))
        return false;

    const QString target = pathForWriting(path);
    std::optional<ProfileDocument> document = ProfileDocument{};
    if (QFileInfo::exists(target))
        document = loadDocument(target, errorText);
    if (!document)
        return false;

    if (!setEntries(*document, entries, target, errorText))
        return false;
    return writeFileSafely(target, serialize(*document), errorText);
}

QString readProfileStringFromBytes(const QByteArray& contents, QStringView section, QStringView key,
                                   const QString& defaultValue, int capacity)
{
    return stringValue(rawValueIn(parseDocument(contents), section, key), defaultValue, capacity);
}

int readProfileIntFromBytes(const QByteArray& contents, QStringView section, QStringView key, int defaultValue)
{
    return integerValue(rawValueIn(parseDocument(contents), section, key), defaultValue);
}

std::optional<QByteArray> withProfileStrings(const QByteArray& contents, const QList<ProfileEntry>& entries,
                                             const QString& fileName, QString* errorText)
{
    if (!checkEntries(entries, fileName, errorText))
        return std::nullopt;
    ProfileDocument document = parseDocument(contents);
    if (!setEntries(document, entries, fileName, errorText))
        return std::nullopt;
    return serialize(document);
}

} // namespace tintovar::platform
