#pragma once

#include <lcms2.h>

#include <memory>

// Little CMS's objects as owning handles: each is freed by its own function
// when the handle goes.
namespace tintovar::lcms {

template <typename Object, auto free>
struct Freer {
    void operator()(Object* object) const { free(object); }
};

using Profile = std::unique_ptr<void, Freer<void, &cmsCloseProfile>>;
using Transform = std::unique_ptr<void, Freer<void, &cmsDeleteTransform>>;
using ToneCurve = std::unique_ptr<cmsToneCurve, Freer<cmsToneCurve, &cmsFreeToneCurve>>;
using Mlu = std::unique_ptr<cmsMLU, Freer<cmsMLU, &cmsMLUfree>>;
using Pipeline = std::unique_ptr<cmsPipeline, Freer<cmsPipeline, &cmsPipelineFree>>;
using Stage = std::unique_ptr<cmsStage, Freer<cmsStage, &cmsStageFree>>;

} // namespace tintovar::lcms
