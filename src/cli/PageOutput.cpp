/*
 * Holds what the outputs share: the first error is kept and the files put in place are recorded.
 * SeparateFiles opens a file in prepare, or at a page's start when none is open, passes the page's
 * lines to the subclass's begin, write and end hooks, and commits the file at the page's end; the
 * next page then opens the next number. numberedPath names the files of a series, either through a
 * printf-like placeholder or by a number before the extension.
 */
#include "cli/PageOutput.h"

#include "cli/OutputFile.h"
#include "platform/MessageService.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace tintovar::cli {

namespace {

const QRegularExpression& numberPlaceholder()
{
    // The captures are the zero flag and the width: "%03d" gives "0" and "3", "%d" gives two empty
    // strings.
    static const QRegularExpression placeholder(QStringLiteral("%(0?)(\\d*)d"));
    return placeholder;
}

} // namespace

bool PageOutput::addPage(const PageImage& page)
{
    // Stops at the first step that fails; later steps are not called.
    return startPage(page) && addLines(page.height) && endPage();
}

bool PageOutput::fail(const QString& text)
{
    // Only the first error is kept, since later ones tend to follow from it.
    if (m_errorText.isEmpty())
        m_errorText = text;
    return false;
}

QString writeErrorText(const QString& path, const QString& reason)
{
    if (path == kStandardOutput)
        return platform::sentenceWithReason(QStringLiteral("The standard output could not be written"), reason);
    return platform::fileWriteErrorText(path, reason);
}

const std::uint8_t* lineOf(const PageImage& page, int line)
{
    // Both sizes are made size_t before the multiplication so a large page's offset cannot
    // overflow int.
    return page.pixels + static_cast<std::size_t>(line) * static_cast<std::size_t>(page.bytesPerLine);
}

int dotsPerMetre(int dotsPerInch)
{
    constexpr double kMetresPerInch = 0.0254;
    // Example: 300 dots per inch is 300 / 0.0254 = 11811.02, rounded to 11811.
    return static_cast<int>(std::lround(dotsPerInch / kMetresPerInch));
}

bool WholePages::startPage(const PageImage& page)
{
    m_page = page;
    return true;
}

SeparateFiles::SeparateFiles(QString path, bool numbered)
    : m_path(std::move(path))
    , m_numbered(numbered)
{
}

SeparateFiles::~SeparateFiles() = default;

bool SeparateFiles::prepare()
{
    return openNextFile();
}

bool SeparateFiles::startPage(const PageImage& page)
{
    // The first page uses the file opened in prepare; endPage drops each file, so every later page
    // opens the next one here.
    if (!m_file && !openNextFile())
        return false;
    m_page = page;
    m_linesAdded = 0;
    QString reason;
    // failureText reports the file's own error first, since the encoder saw only its effect.
    return beginFile(*m_file, page, reason) || fail(m_file->failureText(reason));
}

bool SeparateFiles::addLines(int count)
{
    QString reason;
    if (!writeLines(m_page, m_linesAdded, count, reason))
        return fail(m_file->failureText(reason));
    m_linesAdded += count;
    return true;
}

bool SeparateFiles::endPage()
{
    QString reason;
    if (!endFile(*m_file, m_page, reason))
        return fail(m_file->failureText(reason));
    // The file goes over its target only after the encoder ended the page without error.
    if (!m_file->commit())
        return fail(m_file->errorText());
    finished(m_file->targetPath());
    m_file.reset();
    return true;
}

bool SeparateFiles::openNextFile()
{
    // Numbers start at 1 and rise on each attempt, even one whose file could not be created.
    ++m_fileNumber;
    m_file = std::make_unique<OutputFile>(m_numbered ? numberedPath(m_path, m_fileNumber) : m_path);
    if (m_file->create())
        return true;
    const QString text = m_file->errorText();
    m_file.reset();
    return fail(text);
}

bool hasNumberPlaceholder(const QString& path)
{
    return numberPlaceholder().match(path).hasMatch();
}

QString numberedPath(const QString& path, int number)
{
    const QRegularExpressionMatch match = numberPlaceholder().match(path);
    if (match.hasMatch()) {
        const int width = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
        // Example: "%03d" with 7 gives "007"; "%5d" with 7 pads with spaces to five characters;
        // "%d" adds no padding.
        const QChar fill = match.captured(1).isEmpty() ? QLatin1Char(' ') : QLatin1Char('0');
        QString result = path;
        return result.replace(match.capturedStart(), match.capturedLength(),
                              QStringLiteral("%1").arg(number, width, 10, fill));
    }
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    // Example: "scan.png" and 2 give "scan-002.png", "scan" gives "scan-002"; from 1000 on the
    // number is simply wider.
    const QString numbered = QStringLiteral("-%1").arg(number, 3, 10, QLatin1Char('0'));
    if (suffix.isEmpty())
        return path + numbered;
    return path.chopped(suffix.size() + 1) + numbered + QLatin1Char('.') + suffix;
}

} // namespace tintovar::cli
