#include "SensorProfile.h"

#include <QFile>


#include <utility>

namespace tintovar::sample_driver {

using lcms::Profile;
using lcms::Transform;

SensorProfile::SensorProfile(Transform transform)
    : m_transform(std::move(transform))
{
}

std::optional<SensorProfile> SensorProfile::open(const QString& profilePath)
{
    const Profile sensor(cmsOpenProfileFromFile(QFile::encodeName(profilePath).constData(), "r"));
    if (!sensor || cmsGetColorSpace(sensor.get()) != cmsSigRgbData)
        return std::nullopt;
    const Profile page(cmsCreate_sRGBProfile());
    if (!page)
        return std::nullopt;
    // Relative colorimetric: a scanner calibrates on its white strip, so the
    // paper's white becomes the sensor's white and every other colour is
    // measured as it is.
    Transform transform(cmsCreateTransform(page.get(), TYPE_RGB_8, sensor.get(), TYPE_RGB_8,
                                           INTENT_RELATIVE_COLORIMETRIC, 0));
    if (!transform)
        return std::nullopt;
    return SensorProfile(std::move(transform));
}

void SensorProfile::convert(std::uint8_t* pixels, int count) const
{
    if (count <= 0)
        return;
    cmsDoTransform(m_transform.get(), pixels, pixels, static_cast<cmsUInt32Number>(count));
}

} // namespace tintovar::sample_driver
