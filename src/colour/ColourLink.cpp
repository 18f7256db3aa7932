/*
 * Loads the colour-matching library from a scanner folder, sets a profile in it, and then serves
 * the calls a scan makes. LoadColorLibrary runs its steps in a fixed order: load, resolve the
 * exports, check the three profile-setting exports, check the preset file, read the profile name,
 * intent and colour space from "hueset.ini", and call QZ_Icc_SetProfile. The first step that fails
 * records its reason through fail() and returns false. The resolved entry-point table is the state
 * everything else shares: unload() empties it, and each call wrapper checks its own pointer before
 * going through callLibrary.
 */
#include "colour/ColourLink.h"

#include "platform/Folders.h"
#include "platform/ProfileFile.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace tintovar::colour {

namespace {

// These defaults are used both when "hueset.ini" lacks the key and when a value read from it falls
// outside its range.
constexpr int kDefaultIntent = 0;
constexpr int kDefaultColourSpace = 10;
constexpr int kHighestIntent = 3;
constexpr int kHighestColourSpace = 40;
constexpr int kProfileNameCapacity = 128;

// An unloaded library gives an all-null table; otherwise each pointer is what the library exports
// under that name.
ColourEntryPoints resolveEntryPoints(const platform::SharedLibrary& library)
{
    if (!library.isLoaded())
        return {};
    ColourEntryPoints entryPoints;
    entryPoints.m_pfnQZ_Icc_SetProfile = library.resolve<PFN_QZ_Icc_SetProfile>(QZ_ICC_SET_PROFILE_NAME);
    entryPoints.m_pfnQZ_Icc_SetProfile_2nd =
        library.resolve<PFN_QZ_Icc_SetProfile_2nd>(QZ_ICC_SET_PROFILE_2ND_NAME);
    entryPoints.m_pfnQZ_Icc_SetProfile_3rd =
        library.resolve<PFN_QZ_Icc_SetProfile_3rd>(QZ_ICC_SET_PROFILE_3RD_NAME);
    entryPoints.m_pfnQZ_Icc_Convert2 = library.resolve<PFN_QZ_Icc_Convert2>(QZ_ICC_CONVERT2_NAME);
    entryPoints.m_pfnQZ_Icc_Initial = library.resolve<PFN_QZ_Icc_Initial>(QZ_ICC_INITIAL_NAME);
    entryPoints.m_pfnQZ_Icc_Adjust = library.resolve<PFN_QZ_Icc_Adjust>(QZ_ICC_ADJUST_NAME);
    entryPoints.m_pfnQZ_Icc_SetIntent = library.resolve<PFN_QZ_Icc_SetIntent>(QZ_ICC_SET_INTENT_NAME);
    entryPoints.m_pfnQZ_Icc_Concurrent = library.resolve<PFN_QZ_Icc_Concurrent>(QZ_ICC_CONCURRENT_NAME);
    return entryPoints;
}

// The first of the three profile-setting exports the library lacks, or null.
const char* missingSetProfileExport(const ColourEntryPoints& entryPoints)
{
    // The checks run in order, so a library lacking both _2nd and _3rd is reported as missing
    // _2nd.
    if (!entryPoints.m_pfnQZ_Icc_SetProfile)
        return QZ_ICC_SET_PROFILE_NAME;
    if (!entryPoints.m_pfnQZ_Icc_SetProfile_2nd)
        return QZ_ICC_SET_PROFILE_2ND_NAME;
    if (!entryPoints.m_pfnQZ_Icc_SetProfile_3rd)
        return QZ_ICC_SET_PROFILE_3RD_NAME;
    return nullptr;
}

} // namespace

int normalisedIntent(int intent)
{
    // For example, 2 stays 2, while 5 and -1 both become 0.
    return intent >= 0 && intent <= kHighestIntent ? intent : kDefaultIntent;
}

int normalisedColourSpace(int colourSpace)
{
    // For example, 40 stays 40, while 41 becomes 10.
    return colourSpace >= 0 && colourSpace <= kHighestColourSpace ? colourSpace : kDefaultColourSpace;
}

bool ColourLink::LoadColorLibrary(const QString& productName, const QString& scannerFolder,
                                  const QString& colourFolder)
{
    // Cleared first, so a success after an earlier failure leaves no stale reason.
    m_failure = ColourSetupFailure::None;
    m_failureText.clear();

    const QString libraryPath = scannerFolder + QStringLiteral("Hueset.dll");
    // A library that fails to load leaves all entry points null, which the
    // export check below would misreport; the loader's reason is the useful one.
    const bool loaded = m_library.load(libraryPath);
    // Assigned before the load result is checked, so the table is replaced on every call whatever
    // the outcome.
    m_entryPoints = resolveEntryPoints(m_library);
    if (!loaded) {
        return fail(ColourSetupFailure::LibraryNotLoadable,
                    QStringLiteral("cannot load %1: %2").arg(libraryPath, m_library.errorText()));
    }

    if (const char* missing = missingSetProfileExport(m_entryPoints)) {
        return fail(ColourSetupFailure::SetProfileExportMissing,
                    QStringLiteral("%1 does not export %2").arg(m_library.path(), QLatin1String(missing)));
    }

    const QString presetPath = platform::findExistingPath(scannerFolder + QStringLiteral("hueset.qzc"));
    // This fails when no existing spelling of the file is found, or when the path names a folder.
    if (!QFileInfo(presetPath).isFile())
        return fail(ColourSetupFailure::PresetFileMissing, QStringLiteral("no preset file %1").arg(presetPath));

    const QString settingsPath = scannerFolder + QStringLiteral("hueset.ini");
    // The Model section maps the product name to a profile file name of at most 127 characters.
    // With no entry the name is empty, and profilePath then names the colour folder itself.
    const QString profileName = platform::readProfileString(settingsPath, u"Model", productName, QString(),
                                                            kProfileNameCapacity);
    const QString profilePath =
        platform::findExistingPath(platform::withTrailingSlash(colourFolder) + profileName);
    const int intent = normalisedIntent(platform::readProfileInt(settingsPath, u"Custom", u"Intent", kDefaultIntent));
    const int colourSpace = normalisedColourSpace(
        platform::readProfileInt(settingsPath, u"Custom", u"ColorSpace", kDefaultColourSpace));

    // The whole path in the file system's encoding: a path cut to a fixed
    // length would silently name another file.
    const QByteArray encodedProfilePath = QFile::encodeName(profilePath);
    // The two unnamed arguments are passed as 0, as the header lays down.
    const std::int32_t result =
        callLibrary(m_entryPoints.m_pfnQZ_Icc_SetProfile, encodedProfilePath.constData(), 0, intent, 0, colourSpace);
    // Only this exact value counts as a refusal; any other return is taken as success.
    if (result == QZ_ICC_SET_PROFILE_FAILED) {
        return fail(ColourSetupFailure::ProfileRejected,
                    QStringLiteral("the colour library refused profile %1 (intent %2, colour space %3)")
                        .arg(profilePath, QString::number(intent), QString::number(colourSpace)));
    }
    return true;
}

void ColourLink::unload()
{
    m_entryPoints = {};
    m_library.unload();
}

bool ColourLink::adjust(double first, double second, double third, std::uint8_t* red, std::uint8_t* green,
                        std::uint8_t* blue, std::int32_t length) const
{
    // The pointer is null after unload() or when the export is absent, and then nothing is called.
    if (!m_entryPoints.m_pfnQZ_Icc_Adjust)
        return false;
    callLibrary(m_entryPoints.m_pfnQZ_Icc_Adjust, first, second, third, red, green, blue, length);
    return true;
}

bool ColourLink::initial(std::uint32_t value) const
{
    if (!m_entryPoints.m_pfnQZ_Icc_Initial)
        return false;
    callLibrary(m_entryPoints.m_pfnQZ_Icc_Initial, value);
    return true;
}

bool ColourLink::convertRow(std::uint8_t* row, int pixels) const
{
    if (!m_entryPoints.m_pfnQZ_Icc_Convert2)
        return false;
    // The same buffer is passed as input and output, which the header allows, so the row is
    // converted in place.
    callLibrary(m_entryPoints.m_pfnQZ_Icc_Convert2, row, row, pixels);
    return true;
}

bool ColourLink::allowsConcurrentConversion() const
{
    // Without Convert2 there is nothing to run, so the answer is no even if the library would say
    // yes.
    if (!m_entryPoints.m_pfnQZ_Icc_Convert2 || !m_entryPoints.m_pfnQZ_Icc_Concurrent)
        return false;
    return callLibrary(m_entryPoints.m_pfnQZ_Icc_Concurrent) != 0;
}

PageConversion pageConversion(const ColourLink& colour)
{
    // Returning the default leaves convertRow empty and the thread count at One, so the page is
    // left as scanned.
    if (colour.entryPoints().m_pfnQZ_Icc_Convert2 == nullptr)
        return {};
    // A library that says nothing about threads is called row by row, top
    // line first, as it always was.
    return PageConversion{[&colour](std::uint8_t* row, int pixels) { colour.convertRow(row, pixels); },
                          colour.allowsConcurrentConversion() ? imaging::ConversionThreads::Several
                                                              : imaging::ConversionThreads::One};
}

bool ColourLink::fail(ColourSetupFailure failure, QString text)
{
    // It returns false so that callers can write return fail(...) in a single step.
    m_failure = failure;
    m_failureText = std::move(text);
    return false;
}

} // namespace tintovar::colour
