#include "SampleProfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <lcms2.h>

#include <array>
#include <memory>

namespace tintovar::samples {

namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct ToneCurveFreer {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using ToneCurve = std::unique_ptr<cmsToneCurve, ToneCurveFreer>;

struct MluFreer {
    void operator()(cmsMLU* mlu) const { cmsMLUfree(mlu); }
};
using Mlu = std::unique_ptr<cmsMLU, MluFreer>;

// How the scanner's raw colours differ from sRGB. A higher exponent on a
// channel means its mid-tones carry less light than the raw value suggests, so
// the conversion lowers that channel: the Warm scanner's red and the Cool
// scanner's blue. The primaries lean the same way.
struct CastDescription {
    const char* name;
    std::array<double, 3> exponents;  // red, green, blue
    cmsCIExyYTRIPLE primaries;
};

CastDescription describe(SampleCast cast)
{
    if (cast == SampleCast::Warm) {
        return {"Tintovar sample scanner, warm raw colours",
                {2.6, 2.2, 1.85},
                {{0.660, 0.325, 1.0}, {0.310, 0.590, 1.0}, {0.150, 0.070, 1.0}}};
    }
    return {"Tintovar sample scanner, cool raw colours",
            {1.85, 2.2, 2.6},
            {{0.630, 0.335, 1.0}, {0.290, 0.610, 1.0}, {0.155, 0.050, 1.0}}};
}

bool writeDescription(cmsHPROFILE profile, const char* text)
{
    const Mlu description(cmsMLUalloc(nullptr, 1));
    return description && cmsMLUsetASCII(description.get(), "en", "GB", text) &&
           cmsWriteTag(profile, cmsSigProfileDescriptionTag, description.get());
}

} // namespace

bool writeSampleScannerProfile(const QString& path, SampleCast cast)
{
    const CastDescription description = describe(cast);

    cmsCIExyY whitePoint;
    if (!cmsWhitePointFromTemp(&whitePoint, 6504))
        return false;

    const std::array<ToneCurve, 3> curves = {ToneCurve(cmsBuildGamma(nullptr, description.exponents[0])),
                                             ToneCurve(cmsBuildGamma(nullptr, description.exponents[1])),
                                             ToneCurve(cmsBuildGamma(nullptr, description.exponents[2]))};
    if (!curves[0] || !curves[1] || !curves[2])
        return false;
    std::array<cmsToneCurve*, 3> curvePointers = {curves[0].get(), curves[1].get(), curves[2].get()};

    const Profile profile(cmsCreateRGBProfile(&whitePoint, &description.primaries, curvePointers.data()));
    if (!profile)
        return false;
    cmsSetDeviceClass(profile.get(), cmsSigInputClass);
    if (!writeDescription(profile.get(), description.name))
        return false;

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return cmsSaveProfileToFile(profile.get(), QFile::encodeName(path).constData()) != 0;
}

} // namespace tintovar::samples
