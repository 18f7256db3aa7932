/*
 * Chooses the writer for an output format: PNG is encoded here, a line at a time through libpng,
 * while the other formats come from a page writers module loaded when the output is made. A loaded
 * output is wrapped so the module stays loaded as long as the output it made, and so the wrapper
 * reports the same finished files and errors. When the module or its output cannot be had, an
 * output that fails every call with the reason stands in its place, so the failure shows at
 * prepare, before the scanner moves.
 */
#include "cli/OutputFile.h"
#include "cli/PageOutput.h"
#include "cli/PageWriters.h"
#include "cli/PngEncoder.h"
#include "platform/SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tintovar::cli {

namespace {

// PNG: libpng takes each line as it comes.
class PngFiles final : public SeparateFiles {
public:
    using SeparateFiles::SeparateFiles;

private:
    bool beginFile(OutputFile& file, const PageImage& page, QString& reason) override
    {
        // A fresh encoder is made for each page's file.
        m_encoder.emplace(file);
        if (m_encoder->start(page.width, page.height, page.resolution))
            return true;
        reason = m_encoder->errorText();
        return false;
    }

    bool writeLines(const PageImage& page, int first, int count, QString& reason) override
    {
        for (int line = first; line < first + count; ++line) {
            // Lines are read straight from the page, which addLines has already passed.
            if (!m_encoder->addLine(lineOf(page, line))) {
                reason = m_encoder->errorText();
                return false;
            }
        }
        return true;
    }

    bool endFile(OutputFile&, const PageImage&, QString& reason) override
    {
        const bool ended = m_encoder->finish();
        if (!ended)
            reason = m_encoder->errorText();
        // Dropped at the page's end so the next page's file gets an encoder of its own.
        m_encoder.reset();
        return ended;
    }

    // Writes into the base's file, so it goes first.
    std::optional<PngEncoder> m_encoder;
};

// An output made by the page writers module, which stays loaded while the
// output lives.
class LoadedOutput final : public PageOutput {
public:
    LoadedOutput(platform::SharedLibrary module, std::unique_ptr<PageOutput> output)
        : m_module(std::move(module))
        , m_output(std::move(output))
    {
    }

    bool prepare() override { return passOn(m_output->prepare()); }
    bool startPage(const PageImage& page) override { return passOn(m_output->startPage(page)); }
    bool addLines(int count) override { return passOn(m_output->addLines(count)); }
    bool endPage() override { return passOn(m_output->endPage()); }
    bool finish() override { return passOn(m_output->finish()); }
    bool writesLinesAsTheyCome() const override { return m_output->writesLinesAsTheyCome(); }

private:
    bool passOn(bool done)
    {
        // Files the inner output finished since the last call are copied across; example: inner
        // holds 3 and the wrapper 2, so the third is added.
        const QStringList& files = m_output->finishedFiles();
        for (qsizetype index = finishedFiles().size(); index < files.size(); ++index)
            finished(files[index]);
        // The inner output's error becomes the wrapper's, first one kept.
        return done || fail(m_output->errorText());
    }

    // Declared first: unloaded once the output it made is gone.
    platform::SharedLibrary m_module;
    std::unique_ptr<PageOutput> m_output;
};

// An output that cannot be made: every call fails, saying why.
class UnavailableOutput final : public PageOutput {
public:
    explicit UnavailableOutput(QString text)
        : m_text(std::move(text))
    {
    }

    // Failing prepare makes a missing module known before any page is scanned.
    bool prepare() override { return fail(m_text); }
    bool startPage(const PageImage&) override { return fail(m_text); }
    bool addLines(int) override { return fail(m_text); }
    bool endPage() override { return fail(m_text); }
    bool finish() override { return fail(m_text); }

private:
    QString m_text;
};

// Beside the program in the build; installed, in the folder of the
// program's libraries.
QString pageWritersPath()
{
    // The program's folder comes from the target of /proc/self/exe, so it is where the running
    // binary lies, whatever the current folder.
    const QString programFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const QString beside = programFolder + QLatin1Char('/') + QLatin1String(kPageWritersModule);
    if (QFileInfo::exists(beside))
        return beside;
    // cleanPath folds any ".." in the installed library folder into a plain path.
    return QDir::cleanPath(programFolder + QStringLiteral("/" TINTOVAR_INSTALLED_LIBRARY_DIR "/")
                           + QLatin1String(kPageWritersModule));
}

std::unique_ptr<PageOutput> loadPageWriter(OutputFormat format, const QString& path, bool numbered)
{
    const auto unavailable = [&path](const QString& reason) {
        return std::make_unique<UnavailableOutput>(writeErrorText(path, reason));
    };
    platform::SharedLibrary module;
    if (!module.load(pageWritersPath()))
        return unavailable(QStringLiteral("the page writers could not be loaded (%1)").arg(module.errorText()));
    const auto makePageWriter = module.resolve<MakePageWriter>(kMakePageWriterSymbol);
    if (!makePageWriter)
        return unavailable(QStringLiteral("%1 has no %2").arg(module.path(), QLatin1String(kMakePageWriterSymbol)));
    std::unique_ptr<PageOutput> output;
    // The module's function leaves the output empty for a format it does not write, such as PNG.
    makePageWriter(format, path, numbered, output);
    if (!output)
        return unavailable(QStringLiteral("%1 writes no %2").arg(module.path(), formatName(format)));
    // The module is moved into the wrapper so it is unloaded only after the output is destroyed.
    return std::make_unique<LoadedOutput>(std::move(module), std::move(output));
}

} // namespace

std::unique_ptr<PageOutput> makePageOutput(OutputFormat format, const QString& path, bool numbered)
{
    // PNG needs no module, so it works even when the page writers cannot be loaded.
    if (format == OutputFormat::Png)
        return std::make_unique<PngFiles>(path, numbered);
    return loadPageWriter(format, path, numbered);
}

} // namespace tintovar::cli
