#include "LittleCmsReference.h"

#include "LittleCmsHandles.h"

#include <QFile>

namespace tintovar::test {

std::vector<std::uint8_t> convertedByLittleCms(const QString& profilePath, std::vector<std::uint8_t> rgb, int intent)
{
    const lcms::Profile input(cmsOpenProfileFromFile(QFile::encodeName(profilePath).constData(), "r"));
    const lcms::Profile output(cmsCreate_sRGBProfile());
    if (!input || !output)
        return {};
    const lcms::Transform transform(cmsCreateTransform(input.get(), TYPE_RGB_8, output.get(), TYPE_RGB_8,
                                                       static_cast<cmsUInt32Number>(intent), 0));
    if (!transform)
        return {};
    cmsDoTransform(transform.get(), rgb.data(), rgb.data(), static_cast<cmsUInt32Number>(rgb.size() / 3));
    return rgb;
}

QByteArray greyProfile()
{
    cmsCIExyY whitePoint;
    if (!cmsWhitePointFromTemp(&whitePoint, 6504))
        return {};
    const lcms::ToneCurve curve(cmsBuildGamma(nullptr, 2.2));
    const lcms::Profile profile(cmsCreateGrayProfile(&whitePoint, curve.get()));
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size))
        return {};
    QByteArray contents(static_cast<qsizetype>(size), '\0');
    if (!cmsSaveProfileToMem(profile.get(), contents.data(), &size))
        return {};
    return contents;
}

} // namespace tintovar::test
