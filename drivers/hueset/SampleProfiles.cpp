#include "SampleProfiles.h"
#include "LittleCmsHandles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>


#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tintovar::samples {

namespace {

using lcms::Mlu;
using lcms::Pipeline;
using lcms::Profile;
using lcms::Stage;
using lcms::ToneCurve;
using lcms::Transform;

// How the scanner's raw colours differ from sRGB. A higher exponent on a
// channel means its mid-tones carry less light than the raw value suggests, so
// the conversion lowers that channel: the Warm scanner's red and the Cool
// scanner's blue. The primaries lean the same way.
struct CastDescription {
    std::string name;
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

bool writeDescription(cmsHPROFILE profile, const std::string& text)
{
    const Mlu description(cmsMLUalloc(nullptr, 1));
    return description && cmsMLUsetASCII(description.get(), "en", "GB", text.c_str()) &&
           cmsWriteTag(profile, cmsSigProfileDescriptionTag, description.get());
}

Profile matrixShaperProfile(const CastDescription& description)
{
    cmsCIExyY whitePoint;
    if (!cmsWhitePointFromTemp(&whitePoint, 6504))
        return {};

    const std::array<ToneCurve, 3> curves = {ToneCurve(cmsBuildGamma(nullptr, description.exponents[0])),
                                             ToneCurve(cmsBuildGamma(nullptr, description.exponents[1])),
                                             ToneCurve(cmsBuildGamma(nullptr, description.exponents[2]))};
    if (!curves[0] || !curves[1] || !curves[2])
        return {};
    std::array<cmsToneCurve*, 3> curvePointers = {curves[0].get(), curves[1].get(), curves[2].get()};

    Profile profile(cmsCreateRGBProfile(&whitePoint, &description.primaries, curvePointers.data()));
    if (!profile)
        return {};
    cmsSetDeviceClass(profile.get(), cmsSigInputClass);
    if (!writeDescription(profile.get(), description.name))
        return {};
    return profile;
}

// 33 points a side keep the round trip through two tables within a level or
// two of the matrix/shaper model; with 17 the deepest shadows drift by six.
constexpr cmsUInt32Number kGridPoints = 33;

// How one intent's table renders the colorimetric result in Lab.
struct Rendering {
    double blackLightness;  // L* that scanner black maps to
    double chromaScale;     // applied to a* and b*, so greys stay grey

    cmsCIELab apply(cmsCIELab lab) const
    {
        lab.L = blackLightness + lab.L * (100.0 - blackLightness) / 100.0;
        lab.a *= chromaScale;
        lab.b *= chromaScale;
        return lab;
    }
};

// Version 4 perceptual and saturation tables map black to the perceptual
// reference medium's black; a colour-management module that knows this (as
// Little CMS does) maps it to the output's own black again.
double perceptualBlackLightness()
{
    const cmsCIEXYZ black = {cmsPERCEPTUAL_BLACK_X, cmsPERCEPTUAL_BLACK_Y, cmsPERCEPTUAL_BLACK_Z};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &black);
    return lab.L;
}

// Paper a little darker and yellower than the connection space's white, so an
// absolute colorimetric conversion shows the paper and a relative one does not.
cmsCIEXYZ mediaWhitePoint()
{
    const cmsCIELab paper = {96.0, 1.5, 7.0};
    cmsCIEXYZ white;
    cmsLab2XYZ(cmsD50_XYZ(), &white, &paper);
    return white;
}

// The 16-bit input of point `index` along one side of a table, rounded as
// Little CMS rounds it.
double tablePosition(cmsUInt32Number index)
{
    return std::round(index * 65535.0 / (kGridPoints - 1));
}

// The input of every table point, first channel slowest: the order in which
// ICC look-up tables keep their points. Converting them all in one call
// keeps writing a profile quick.
template <typename Input, typename MakeInput>
std::vector<Input> tableInputs(MakeInput makeInput)
{
    std::vector<Input> inputs;
    inputs.reserve(std::size_t{kGridPoints} * kGridPoints * kGridPoints);
    for (cmsUInt32Number first = 0; first < kGridPoints; ++first)
        for (cmsUInt32Number second = 0; second < kGridPoints; ++second)
            for (cmsUInt32Number third = 0; third < kGridPoints; ++third)
                inputs.push_back(makeInput(tablePosition(first), tablePosition(second), tablePosition(third)));
    return inputs;
}

Stage table(const std::vector<cmsUInt16Number>& values)
{
    return Stage(cmsStageAllocCLut16bit(nullptr, kGridPoints, 3, 3, values.data()));
}

bool append(cmsPipeline* pipeline, Stage stage)
{
    if (!stage || !cmsPipelineInsertStage(pipeline, cmsAT_END, stage.get()))
        return false;
    stage.release();
    return true;
}

Stage identityCurves()
{
    return Stage(cmsStageAllocToneCurves(nullptr, 3, nullptr));
}

Stage inverseToneCurves(const std::array<double, 3>& exponents)
{
    const std::array<ToneCurve, 3> curves = {ToneCurve(cmsBuildGamma(nullptr, 1.0 / exponents[0])),
                                             ToneCurve(cmsBuildGamma(nullptr, 1.0 / exponents[1])),
                                             ToneCurve(cmsBuildGamma(nullptr, 1.0 / exponents[2]))};
    if (!curves[0] || !curves[1] || !curves[2])
        return {};
    const std::array<cmsToneCurve*, 3> pointers = {curves[0].get(), curves[1].get(), curves[2].get()};
    return Stage(cmsStageAllocToneCurves(nullptr, 3, pointers.data()));
}

// What the model makes of the scanner RGB at every table point.
std::vector<cmsCIELab> colorimetricLab(cmsHTRANSFORM toLab)
{
    const std::vector<std::array<double, 3>> device = tableInputs<std::array<double, 3>>(
        [](double red, double green, double blue) {
            return std::array<double, 3>{red / 65535.0, green / 65535.0, blue / 65535.0};
        });
    std::vector<cmsCIELab> lab(device.size());
    cmsDoTransform(toLab, device.data(), lab.data(), static_cast<cmsUInt32Number>(device.size()));
    return lab;
}

// Scanner RGB to Lab for one intent: curves, table, curves, the layout a
// version 4 AToB tag stores.
Pipeline forwardPipeline(const std::vector<cmsCIELab>& colorimetric, const Rendering& rendering)
{
    std::vector<cmsUInt16Number> values(colorimetric.size() * 3);
    for (std::size_t point = 0; point < colorimetric.size(); ++point) {
        const cmsCIELab rendered = rendering.apply(colorimetric[point]);
        cmsFloat2LabEncoded(&values[point * 3], &rendered);
    }
    Pipeline pipeline(cmsPipelineAlloc(nullptr, 3, 3));
    if (!pipeline || !append(pipeline.get(), identityCurves()) || !append(pipeline.get(), table(values))
        || !append(pipeline.get(), identityCurves()))
        return {};
    return pipeline;
}

// The Lab encoding puts a* = b* = 0 at 0x8080, just off the middle point of
// an odd-sized table; interpolating across the grey axis there would tint
// the greys, most visibly in the shadows. The curves before the backward
// table move 0x8080 onto that point: linear from 0 to 0x8000 below it and
// from 0x8000 to 0xFFFF above it.
constexpr double kEncodedNeutral = 0x8080;
constexpr double kTableNeutral = 0x8000;

double encodedFromTablePosition(double position)
{
    if (position <= kTableNeutral)
        return position * kEncodedNeutral / kTableNeutral;
    return kEncodedNeutral + (position - kTableNeutral) * (65535.0 - kEncodedNeutral) / (65535.0 - kTableNeutral);
}

Stage greyAxisOnTablePoints()
{
    // Entry k of a 256-entry curve sits at encoded value 257 k, so entry 128
    // is 0x8080 itself.
    std::array<cmsUInt16Number, 256> entries{};
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        const double encoded = 257.0 * static_cast<double>(entry);
        const double position = encoded <= kEncodedNeutral
                                    ? encoded * kTableNeutral / kEncodedNeutral
                                    : kTableNeutral + (encoded - kEncodedNeutral) * (65535.0 - kTableNeutral)
                                                          / (65535.0 - kEncodedNeutral);
        entries[entry] = static_cast<cmsUInt16Number>(std::lround(position));
    }
    const ToneCurve lightness(cmsBuildGamma(nullptr, 1.0));
    const ToneCurve opponent(
        cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(entries.size()), entries.data()));
    if (!lightness || !opponent)
        return {};
    const std::array<cmsToneCurve*, 3> pointers = {lightness.get(), opponent.get(), opponent.get()};
    return Stage(cmsStageAllocToneCurves(nullptr, 3, pointers.data()));
}

// Lab to scanner RGB, the colorimetric inverse: curves, table, curves, the
// layout a version 4 BToA tag stores. The table holds linear values, which
// change smoothly with Lab, and the curves after it restore the scanner's
// tone response; a table of the raw values themselves would interpolate
// badly in the shadows, where they rise steeply.
Pipeline backwardPipeline(cmsHTRANSFORM toDevice, const std::array<double, 3>& exponents)
{
    // Version 4 Lab encoding: L* 0..100 over 0..0xFFFF, a* and b* -128..127 in steps of 1/257.
    const std::vector<cmsCIELab> lab = tableInputs<cmsCIELab>([](double lightness, double red, double yellow) {
        return cmsCIELab{lightness * 100.0 / 65535.0, encodedFromTablePosition(red) / 257.0 - 128.0,
                         encodedFromTablePosition(yellow) / 257.0 - 128.0};
    });
    std::vector<std::array<double, 3>> device(lab.size());
    cmsDoTransform(toDevice, lab.data(), device.data(), static_cast<cmsUInt32Number>(lab.size()));

    std::vector<cmsUInt16Number> values(lab.size() * 3);
    for (std::size_t point = 0; point < device.size(); ++point) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            // Colours outside the scanner's gamut come out below 0 or above 1
            // (or not a number, far outside); the sensor clips them.
            const double raw = device[point][channel];
            const double value = raw > 0.0 ? std::min(raw, 1.0) : 0.0;
            const double linear = std::pow(value, exponents[channel]);
            values[point * 3 + channel] = static_cast<cmsUInt16Number>(std::lround(linear * 65535.0));
        }
    }
    Pipeline pipeline(cmsPipelineAlloc(nullptr, 3, 3));
    if (!pipeline || !append(pipeline.get(), greyAxisOnTablePoints()) || !append(pipeline.get(), table(values))
        || !append(pipeline.get(), inverseToneCurves(exponents)))
        return {};
    return pipeline;
}

Profile lookUpTableProfile(const CastDescription& description)
{
    const Profile model = matrixShaperProfile(description);
    const Profile lab(cmsCreateLab4Profile(nullptr));
    if (!model || !lab)
        return {};
    const Transform toLab(cmsCreateTransform(model.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, 0));
    const Transform toDevice(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, model.get(), TYPE_RGB_DBL,
                                                INTENT_RELATIVE_COLORIMETRIC, 0));
    if (!toLab || !toDevice)
        return {};

    const std::vector<cmsCIELab> modelLab = colorimetricLab(toLab.get());
    const double perceptualBlack = perceptualBlackLightness();
    const Pipeline perceptual = forwardPipeline(modelLab, Rendering{perceptualBlack, 0.8});
    const Pipeline colorimetric = forwardPipeline(modelLab, Rendering{0.0, 1.0});
    const Pipeline saturation = forwardPipeline(modelLab, Rendering{perceptualBlack, 1.3});
    const Pipeline inverse = backwardPipeline(toDevice.get(), description.exponents);
    if (!perceptual || !colorimetric || !saturation || !inverse)
        return {};

    Profile profile(cmsCreateProfilePlaceholder(nullptr));
    if (!profile)
        return {};
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsSetDeviceClass(profile.get(), cmsSigInputClass);
    cmsSetColorSpace(profile.get(), cmsSigRgbData);
    cmsSetPCS(profile.get(), cmsSigLabData);
    cmsSetHeaderRenderingIntent(profile.get(), INTENT_PERCEPTUAL);
    cmsCIEXYZ white = mediaWhitePoint();
    if (!writeDescription(profile.get(), description.name + ", tables per rendering intent")
        || !cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, &white)
        || !cmsWriteTag(profile.get(), cmsSigAToB0Tag, perceptual.get())
        || !cmsWriteTag(profile.get(), cmsSigAToB1Tag, colorimetric.get())
        || !cmsWriteTag(profile.get(), cmsSigAToB2Tag, saturation.get())
        || !cmsWriteTag(profile.get(), cmsSigBToA1Tag, inverse.get()))
        return {};
    return profile;
}

} // namespace

QByteArray sampleScannerProfile(SampleCast cast, SampleProfileForm form)
{
    const CastDescription description = describe(cast);
    const Profile profile = form == SampleProfileForm::LookUpTables ? lookUpTableProfile(description)
                                                                    : matrixShaperProfile(description);
    if (!profile)
        return {};
    // Through memory rather than Little CMS's file writer, which writes a
    // look-up table two bytes a call.
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size))
        return {};
    QByteArray contents(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile.get(), contents.data(), &size))
        return {};
    return contents;
}

bool writeSampleScannerProfile(const QString& path, SampleCast cast, SampleProfileForm form)
{
    const QByteArray contents = sampleScannerProfile(cast, form);
    if (contents.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

} // namespace tintovar::samples
