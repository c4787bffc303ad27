#pragma once

#include "core/shared.hpp"
#include "scene/scene_manager.hpp"

namespace veltrane::testing {

// A scene manager holding one scene without objects, as the pipeline's draw
// needs a current scene.
inline Shared<SceneManager> scene_manager_with_empty_scene() {
  auto manager = Shared<SceneManager>::make();
  manager.write()->scenes.emplace_back();
  return manager;
}

}  // namespace veltrane::testing
