#include "volume/volume_info.hpp"

#include <fmt/format.h>

#include "scene/scene_object.hpp"
#include "shader/value_text.hpp"

namespace veltrane {

std::string VolumeInfo::to_string() const {
  return fmt::format("VolumeInfo {{ texture: {}, size: {}, model: SceneObject {{ name: \"{}\" }} }}",
                     texture ? texture->to_string() : std::string("None"), value_text(size),
                     model.read()->name);
}

}  // namespace veltrane
