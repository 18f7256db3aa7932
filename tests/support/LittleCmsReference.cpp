/*
 * Produces reference results with Little CMS: 8-bit RGB conversions in either direction between a
 * profile file and the built-in sRGB profile, and a greyscale profile saved to bytes. Profiles,
 * curves and transforms are held in lcms handle types. A failure to open, build or save gives an
 * empty result.
 */
#include "LittleCmsReference.h"

#include "LittleCmsHandles.h"

#include <QFile>

#include <utility>

namespace tintovar::test {

namespace {

std::vector<std::uint8_t> converted(const lcms::Profile& input, const lcms::Profile& output,
                                    std::vector<std::uint8_t> rgb, int intent)
{
    if (!input || !output)
        return {};
    const lcms::Transform transform(cmsCreateTransform(input.get(), TYPE_RGB_8, output.get(), TYPE_RGB_8,
                                                       static_cast<cmsUInt32Number>(intent), 0));
    if (!transform)
        return {};
    // The pixels are converted in place in the moved-in copy. The count is size / 3, so a 7-byte
    // buffer converts two pixels and leaves its last byte as it was.
    cmsDoTransform(transform.get(), rgb.data(), rgb.data(), static_cast<cmsUInt32Number>(rgb.size() / 3));
    return rgb;
}

lcms::Profile profileAt(const QString& path)
{
    return lcms::Profile(cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r"));
}

} // namespace

std::vector<std::uint8_t> convertedByLittleCms(const QString& profilePath, std::vector<std::uint8_t> rgb, int intent)
{
    return converted(profileAt(profilePath), lcms::Profile(cmsCreate_sRGBProfile()), std::move(rgb), intent);
}

std::vector<std::uint8_t> convertedToProfileByLittleCms(const QString& profilePath, std::vector<std::uint8_t> rgb,
                                                        int intent)
{
    return converted(lcms::Profile(cmsCreate_sRGBProfile()), profileAt(profilePath), std::move(rgb), intent);
}

QByteArray greyProfile()
{
    cmsCIExyY whitePoint;
    // The white point is the D65 that the header promises for this profile.
    if (!cmsWhitePointFromTemp(&whitePoint, 6504))
        return {};
    const lcms::ToneCurve curve(cmsBuildGamma(nullptr, 2.2));
    const lcms::Profile profile(cmsCreateGrayProfile(&whitePoint, curve.get()));
    // Saving with a null buffer only reports the size; the second call then fills a buffer of that
    // size.
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size))
        return {};
    QByteArray contents(static_cast<qsizetype>(size), '\0');
    if (!cmsSaveProfileToMem(profile.get(), contents.data(), &size))
        return {};
    return contents;
}

} // namespace tintovar::test
