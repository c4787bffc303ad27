#pragma once

// The node animators of a glTF document's animation channels.

#include <vector>

#include <spdlog/logger.h>

#include "core/shared.hpp"
#include "scene/animator.hpp"

namespace tinygltf {
class Model;
}  // namespace tinygltf

namespace veltrane {

// Appends one animator per translation, rotation and scale channel of the
// document's animations, in channel order; weight channels and unknown paths
// are skipped with an Info line. A missing sampler, an unknown interpolation
// or key times and values that do not make a channel are logged at Error on
// `logger` and stop the load.
void import_animations(const tinygltf::Model& model, spdlog::logger& logger,
                       std::vector<Shared<PositionAnimator>>& position_animators,
                       std::vector<Shared<RotationAnimator>>& rotation_animators,
                       std::vector<Shared<ScaleAnimator>>& scale_animators);

}  // namespace veltrane
