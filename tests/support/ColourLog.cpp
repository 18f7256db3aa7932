/*
 * Switches on the sample colour library's call log and reads it back into ColourCall records. Each
 * non-empty line holds an entry point followed by tab-separated name=value fields, whose values
 * have their backslash escapes undone.
 */
#include "ColourLog.h"

#include "TestSupport.h"

#include <QFile>

namespace tintovar::test {

namespace {

QByteArray unescaped(const QByteArray& text)
{
    QByteArray result;
    for (qsizetype index = 0; index < text.size(); ++index) {
        // A backslash as the last byte is kept as it stands. Otherwise the backslash and the next
        // byte become one character, and an unknown escape gives that byte, so two backslashes
        // yield one.
        if (text[index] != '\\' || index + 1 == text.size()) {
            result += text[index];
            continue;
        }
        const char escape = text[++index];
        switch (escape) {
        case 't': result += '\t'; break;
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        default: result += escape;
        }
    }
    return result;
}

} // namespace

std::optional<int> ColourCall::intField(const char* name) const
{
    bool isNumber = false;
    // A missing field gives an empty value, which toInt rejects, so it too yields nullopt.
    const int value = fields.value(name).toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return value;
}

void enableColourLog(const QString& libraryFolder, const QString& logPath)
{
    writeFile(libraryFolder + QStringLiteral("hueset-sample.conf"),
              "[Log]\nLogFile=" + QFile::encodeName(logPath) + "\n");
}

QList<ColourCall> readColourLog(const QString& logPath)
{
    QList<ColourCall> calls;
    // A missing log reads as empty, which splits into one empty line that is then skipped.
    const QList<QByteArray> lines = readFile(logPath).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        ColourCall call;
        call.entryPoint = parts.front();
        for (qsizetype index = 1; index < parts.size(); ++index) {
            // Only the first '=' separates, so a value may hold '='. A part without one is
            // dropped, and a repeated name keeps its last value.
            const qsizetype equals = parts[index].indexOf('=');
            if (equals < 0)
                continue;
            call.fields.insert(parts[index].left(equals), unescaped(parts[index].mid(equals + 1)));
        }
        calls.append(call);
    }
    return calls;
}

} // namespace tintovar::test
