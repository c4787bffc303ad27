#pragma once

// Which of a camera's optional projection values the document holds as
// numbers. The reader reports 0 for an absent value and for a value of 0
// alike, and only an absent one is replaced by the program's default.

namespace veltrane::gltf {

struct CameraValuesPresent {
  bool aspect_ratio;
  bool zfar;
};

}  // namespace veltrane::gltf
