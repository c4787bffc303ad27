#pragma once

// The optional members of a perspective camera that the file writes. The
// reader gives 0 both for a member the file leaves out and for one it writes
// as 0, and only one left out takes a default.

namespace veltrane::gltf {

struct PerspectiveMembers {
  bool aspect_ratio;
  bool zfar;
};

}  // namespace veltrane::gltf
