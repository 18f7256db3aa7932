// Any bytes as a profile file, given as they are or turned into UTF-16 (either
// byte order, with its byte-order mark) or Windows-1252, and one key written
// into it. Whenever the write is accepted:
// - the key reads back as the value written (the spaces around it and one
//   pair of enclosing quotation marks removed, as every read does), also cut
//   to any capacity;
// - every line but the key's own stays byte for byte, and lines are only
//   added, at one place;
// - another key reads as it did before;
// - writing the same key again leaves the file as it is;
// - an integer written in its place reads back as itself.
// A write is refused only for a reason the writer names.

#include "FuzzSupport.h"

#include "platform/ProfileFile.h"

#include <QList>
#include <QStringEncoder>

#include <cstdint>

namespace tintovar::fuzz {
namespace {

using platform::ProfileEntry;

enum class Layout { AsGiven, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

QByteArray laidOut(const QByteArray& bytes, Layout layout)
{
    switch (layout) {
    case Layout::AsGiven:
        return bytes;
    case Layout::Utf16LittleEndian: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(QString::fromUtf8(bytes)));
    }
    case Layout::Utf16BigEndian: {
        QStringEncoder encoder(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF", 2) + QByteArray(encoder.encode(QString::fromUtf8(bytes)));
    }
    case Layout::Windows1252: {
        QStringEncoder encoder("windows-1252");
        return encoder.encode(QString::fromUtf8(bytes));
    }
    }
    return bytes;
}

// What a read gives for a value written as `value`.
QString readBack(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.size() < 2)
        return trimmed;
    const QChar first = trimmed.front();
    if ((first != u'"' && first != u'\'') || trimmed.back() != first)
        return trimmed;
    return trimmed.sliced(1, trimmed.size() - 2);
}

// The file's lines as raw bytes: the content and the line end (LF or CR LF,
// in UTF-16 code units after a UTF-16 byte-order mark).
struct RawLine {
    QByteArray content;
    QByteArray ending;

    bool operator==(const RawLine&) const = default;
};

struct RawFile {
    QByteArray byteOrderMark;
    QList<RawLine> lines;
};

RawFile splitLines(const QByteArray& bytes)
{
    RawFile file;
    QByteArray lineFeed("\n");
    QByteArray carriageReturn("\r");
    if (bytes.startsWith("\xFF\xFE")) {
        file.byteOrderMark = bytes.first(2);
        lineFeed = QByteArray("\n\0", 2);
        carriageReturn = QByteArray("\r\0", 2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        file.byteOrderMark = bytes.first(2);
        lineFeed = QByteArray("\0\n", 2);
        carriageReturn = QByteArray("\0\r", 2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        file.byteOrderMark = bytes.first(3);
    }
    const qsizetype unit = lineFeed.size();
    qsizetype lineStart = file.byteOrderMark.size();
    for (qsizetype position = lineStart; position + unit <= bytes.size(); position += unit) {
        if (bytes.sliced(position, unit) != lineFeed)
            continue;
        RawLine line{bytes.sliced(lineStart, position - lineStart), lineFeed};
        if (line.content.endsWith(carriageReturn) && (line.content.size() - unit) % unit == 0) {
            line.content.chop(unit);
            line.ending.prepend(carriageReturn);
        }
        file.lines.append(line);
        lineStart = position + unit;
    }
    if (lineStart < bytes.size())
        file.lines.append({bytes.sliced(lineStart), {}});
    return file;
}

// A text with its control characters and everything outside ASCII as \u
// escapes, so a report shows exactly what was written.
QString visible(const QString& text)
{
    QString shown;
    for (const QChar character : text) {
        if (character.unicode() >= 0x20 && character.unicode() < 0x7F && character != u'\\')
            shown += character;
        else
            shown += QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
    }
    return shown;
}

QString describe(const QByteArray& before, const QByteArray& after)
{
    return QStringLiteral("before: %1\nafter:  %2")
        .arg(QString::fromLatin1(before.toHex(' ')), QString::fromLatin1(after.toHex(' ')));
}

// Every line of `before` is in `after`, byte for byte and in order, except
// one line that may be replaced, or, where lines were added after a last line
// without a line end, that line with a line end added. The added lines (a
// key, or a blank line, a section header and a key) stand together.
void requireOtherLinesKept(const QByteArray& before, const QByteArray& after)
{
    const RawFile old = splitLines(before);
    const RawFile changed = splitLines(after);
    require(old.byteOrderMark == changed.byteOrderMark, "the byte-order mark stays", describe(before, after));

    const qsizetype oldCount = old.lines.size();
    const qsizetype newCount = changed.lines.size();
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && old.lines[prefix] == changed.lines[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix
           && old.lines[oldCount - 1 - suffix] == changed.lines[newCount - 1 - suffix])
        ++suffix;
    const qsizetype oldMiddle = oldCount - prefix - suffix;
    const qsizetype newMiddle = newCount - prefix - suffix;

    // A value written again as it stands leaves the file as it was.
    if (oldMiddle == 0) {
        require(newMiddle <= 3, "a write adds at most three lines", describe(before, after));
        return;
    }
    require(oldMiddle == 1, "a write changes at most one line", describe(before, after));
    const RawLine& oldLine = old.lines[prefix];
    const RawLine& newLine = changed.lines[prefix];
    if (newMiddle == 1) {
        require(oldLine.ending == newLine.ending, "a replaced line keeps its line end", describe(before, after));
        return;
    }
    // Lines added after a last line that had no line end: its bytes stay, and
    // a line end follows them (a carriage return it ended in becomes part of
    // that line end).
    const QByteArray grown = newLine.content + newLine.ending;
    require(prefix == oldCount - 1 && oldLine.ending.isEmpty() && grown.startsWith(oldLine.content)
                && grown.size() > oldLine.content.size() && grown.endsWith(newLine.ending.right(1))
                && newMiddle - 1 >= 1 && newMiddle - 1 <= 3,
            "lines are added only after a last line that gains its line end", describe(before, after));
}

bool isUtf16(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// Neither UTF-16 nor UTF-8: a UTF-8 decoder would have to replace something.
bool isWindows1252(const QByteArray& bytes)
{
    return !isUtf16(bytes) && !bytes.startsWith("\xEF\xBB\xBF") && QString::fromUtf8(bytes).toUtf8() != bytes;
}

bool holdsLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

void checkWrite(FuzzedDataProvider& input)
{
    const auto layout = static_cast<Layout>(input.ConsumeIntegralInRange<int>(0, 3));
    const QString section = takeText(input, 24);
    const QString key = takeText(input, 24);
    const QString value = takeText(input, 64);
    const QString otherSection = input.ConsumeBool() ? section : takeText(input, 24);
    const QString otherKey = takeText(input, 24);
    const int capacity = input.ConsumeIntegralInRange<int>(0, 80);
    const int number = input.ConsumeIntegral<int>();
    const QByteArray before = laidOut(takeRemainingBytes(input), layout);

    const QList<ProfileEntry> entries{{section, key, value}};
    QString refusal;
    const std::optional<QByteArray> after =
        platform::withProfileStrings(before, entries, QStringLiteral("fuzz.ini"), &refusal);
    if (!after) {
        require(!refusal.isEmpty(), "a refused write says why");
        const QString trimmedKey = key.trimmed();
        const bool unreadableName = section.contains(u']') || key.contains(u'=') || trimmedKey.startsWith(u';')
                                    || trimmedKey.startsWith(u'[');
        const bool cutUtf16 = isUtf16(before) && before.size() % 2 != 0;
        require(trimmedKey.isEmpty() || holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value)
                    || unreadableName || cutUtf16
                    || (isWindows1252(before) && refusal.contains(QStringLiteral("Windows-1252"))),
                "a write is refused only for a blank key, a line break, a name that cannot be read back, a "
                "UTF-16 file cut inside a character or the Windows-1252 character set",
                refusal);
        return;
    }

    const QString sentinel = QStringLiteral("\u2400missing");
    const QString read = platform::readProfileStringFromBytes(*after, section, key, sentinel, 1 << 20);
    require(read == readBack(value), "the key reads back as written",
            QStringLiteral("wrote [%1] %2=%3, read %4\n").arg(visible(section), visible(key), visible(value), visible(read)) + describe(before, *after));

    const QString cut = platform::readProfileStringFromBytes(*after, section, key, sentinel, capacity);
    const qsizetype limit = qMax(capacity - 1, 0);
    require(read.startsWith(cut) && cut.size() <= limit && cut.size() >= qMin(read.size(), limit) - 1,
            "a value is cut to the capacity, at most one unit short of it", cut);

    requireOtherLinesKept(before, *after);

    // Names compare without regard to case or the spaces around them.
    const bool sameEntry = otherSection.trimmed().compare(section.trimmed(), Qt::CaseInsensitive) == 0
                           && otherKey.trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
    if (!sameEntry) {
        const QString readBefore = platform::readProfileStringFromBytes(before, otherSection, otherKey, sentinel, 1 << 20);
        const QString readAfter = platform::readProfileStringFromBytes(*after, otherSection, otherKey, sentinel, 1 << 20);
        require(readBefore == readAfter, "another key reads as before",
                QStringLiteral("[%1] %2: %3 then %4\n")
                    .arg(visible(otherSection), visible(otherKey), visible(readBefore), visible(readAfter))
                    + describe(before, *after));
    }

    const std::optional<QByteArray> again = platform::withProfileStrings(*after, entries, QStringLiteral("fuzz.ini"));
    require(again == after, "writing the same key again changes nothing",
            describe(*after, again.value_or(QByteArray("refused"))));

    // Replacing the value can only be refused where the value held the
    // Windows-1252 file's only bytes that are not UTF-8.
    QString numberRefusal;
    const std::optional<QByteArray> withNumber = platform::withProfileStrings(
        *after, {{section, key, QString::number(number)}}, QStringLiteral("fuzz.ini"), &numberRefusal);
    if (!withNumber) {
        require(isWindows1252(*after) && numberRefusal.contains(QStringLiteral("Windows-1252")),
                "a number can replace a value that was written", numberRefusal);
        return;
    }
    require(platform::readProfileIntFromBytes(*withNumber, section, key, number ^ 1) == number,
            "an integer reads back as written", QString::number(number));
}

} // namespace
} // namespace tintovar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    tintovar::fuzz::checkWrite(input);
    return 0;
}
