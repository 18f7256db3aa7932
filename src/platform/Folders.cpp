#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace tintovar::platform {

namespace {

constexpr QStringView rootOption = u"--root";
constexpr QStringView rootOptionWithValue = u"--root=";
constexpr const char* rootVariable = "TINTOVAR_ROOT";

// The value of the last "--root DIR" or "--root=DIR" given, as later options
// usually override earlier ones on a command line.
QString rootFromArguments(const QStringList& arguments)
{
    QString root;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument.startsWith(rootOptionWithValue)) {
            root = argument.sliced(rootOptionWithValue.size());
            continue;
        }
        if (argument == rootOption && index + 1 < arguments.size()) {
            ++index;
            root = arguments.at(index);
        }
    }
    return root;
}

// The spelling of `name` inside `folder` (which is empty or ends in "/"): the
// exact one when it exists, else an entry that differs only in case. When
// several entries differ only in case, the one first in code-point order is
// taken, so repeated lookups agree with each other.
std::optional<QString> findEntry(const QString& folder, const QString& name, bool mustBeFolder)
{
    if (QFileInfo::exists(folder + name))
        return name;

    const QDir directory(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QDir::Filters filters = (mustBeFolder ? QDir::Dirs : QDir::AllEntries) | QDir::Hidden
                                  | QDir::System | QDir::NoDotAndDotDot;
    QStringList matches;
    for (const QString& entry : directory.entryList(filters, QDir::NoSort)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            matches.append(entry);
    }
    if (matches.isEmpty())
        return std::nullopt;
    return *std::min_element(matches.cbegin(), matches.cend());
}

} // namespace

Folders::Folders(QString root)
    : m_root(withTrailingSlash(root))
{
}

Folders Folders::fromCommandLine(const QStringList& arguments)
{
    QString root = rootFromArguments(arguments);
    if (root.isEmpty())
        root = qEnvironmentVariable(rootVariable);
    if (root.isEmpty())
        root = QDir::homePath() + QStringLiteral("/.local/share/tintovar");
    // Every path is built from the root, so a relative root is pinned to the
    // folder the program started in.
    return Folders(QDir::cleanPath(QDir(root).absolutePath()));
}

// The sub-folders are looked up like any other path, so an installation
// copied with "TWAIN_32" or "System32" in capitals is still found.
QString Folders::twainFolder() const
{
    return withTrailingSlash(findExistingPath(m_root + QStringLiteral("twain_32")));
}

QString Folders::systemFolder() const
{
    return withTrailingSlash(findExistingPath(m_root + QStringLiteral("system32")));
}

QString Folders::colourFolder() const
{
    return withTrailingSlash(findExistingPath(m_root + QStringLiteral("system32/spool/drivers/color")));
}

QString withTrailingSlash(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString findExistingPath(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;

    const QChar slash = QLatin1Char('/');
    const QStringList components = path.split(slash, Qt::SkipEmptyParts);
    QString resolved = path.startsWith(slash) ? QString(slash) : QString();
    for (qsizetype index = 0; index < components.size(); ++index) {
        const bool isLast = index + 1 == components.size();
        const std::optional<QString> entry = findEntry(resolved, components.at(index), !isLast);
        if (!entry)
            return path;
        resolved += *entry;
        if (!isLast)
            resolved += slash;
    }
    if (path.endsWith(slash) && !resolved.endsWith(slash))
        resolved += slash;
    return resolved;
}

} // namespace tintovar::platform
