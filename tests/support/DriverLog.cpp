/*
 * Parses the sample driver's log into DriverCall records and lists or filters them for
 * comparisons. Each line splits on runs of spaces, so values cannot contain spaces. Blank lines,
 * including the one after a final newline, are skipped.
 */
#include "DriverLog.h"

#include "TestSupport.h"

namespace tintovar::test {

QList<DriverCall> readDriverLog(const QString& path)
{
    QList<DriverCall> calls;
    const QList<QByteArray> lines = readFile(path).split('\n');
    for (const QByteArray& line : lines) {
        const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        DriverCall call;
        call.name = words.first();
        for (qsizetype index = 1; index < words.size(); ++index) {
            const QString& word = words.at(index);
            const qsizetype separator = word.indexOf(QLatin1Char('='));
            // A bare word is kept with an empty value so that has() still finds it. A repeated key
            // keeps its last value, so "Open a=1 a=2" gives a=2.
            if (separator < 0)
                call.arguments.insert(word, QString());
            else
                call.arguments.insert(word.left(separator), word.mid(separator + 1));
        }
        calls.append(call);
    }
    return calls;
}

QStringList callNames(const QList<DriverCall>& calls)
{
    QStringList names;
    for (const DriverCall& call : calls)
        names.append(call.name);
    return names;
}

QList<DriverCall> callsNamed(const QList<DriverCall>& calls, const QString& name)
{
    QList<DriverCall> matching;
    for (const DriverCall& call : calls) {
        if (call.name == name)
            matching.append(call);
    }
    return matching;
}

} // namespace tintovar::test
