#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace veltrane::scene_gen {

// The show keeps to the program's moments (core/show_timeline.hpp): the
// engine burns while the particle script emits, from IGNITION_TIME to
// CUTOFF_TIME and from LANDING_BURN_TIME to TOUCHDOWN_TIME, the SSAO radius
// shrinks for the close-ups of the coast, and the animations end at
// SHOW_END_TIME. The throttling down for the touchdown is the scene's own:
// the particle script sees it only as the plume's scale.
namespace timeline {
inline constexpr double kThrottleDown = 54.0;  // plume starts shrinking to the small set
inline constexpr double kThrottled = 54.3;
}  // namespace timeline

// Sizes of the rocket's parts in its own frame: +y is the nose, the origin
// is the bottom of its legs.
namespace rocket {
inline constexpr double kUnit = 1.6;  // scales the whole craft
inline constexpr double kNozzleExit = 0.4 * kUnit;
inline constexpr double kHeight = 9.0 * kUnit;
}  // namespace rocket

struct Pose {
  glm::dvec3 position;
  glm::dquat rotation;
};

// The fixed places of the show, in world units.
struct Layout {
  glm::dvec3 mars_centre;   // the density volume's centre (VOLUME_CENTRE)
  double mars_radius;
  glm::dvec3 up;            // unit: from Mars' centre to the landing site
  glm::dvec3 tangent;       // unit, along the surface at the landing site
  glm::dvec3 approach;      // unit: the direction of flight until the landing burn
  glm::dvec3 side;          // unit: perpendicular to the plane of the flight
  glm::dvec3 lift;          // unit: cross(side, approach)
  double coast_speed;       // units per second between cut-off and landing burn
  double pad_height;        // top of the landing pad above the surface
  glm::dvec3 launch;        // rocket position until ignition
  glm::dvec3 cutoff;        // at engine cut-off
  glm::dvec3 landing_burn;  // at the start of the landing burn
  glm::dvec3 touchdown;     // on the pad
  glm::dmat4 station;       // world matrix of the station (its hub at the origin)
  glm::dvec3 moon;
  double moon_radius;
  glm::dvec3 sun_direction;  // where the sunlight travels
};
const Layout& layout();

// The rocket's world pose (it is a root node) at time t.
Pose rocket_pose(double t);
// The plume's local pose under the rocket: at the nozzle, its x axis along
// the exhaust.
Pose plume_local_pose();
// The plume's scale: 1 while the engine runs at full thrust, below 0.8 on x
// when throttled down for the touchdown (the particle script's small plume).
glm::dvec3 plume_scale(double t);
// The camera's world pose at time t (looking down its local -z).
Pose camera_pose(double t);

// A rotation that turns local -z towards `direction` with local +y towards
// `up` as far as possible (the convention of glTF cameras and lights).
glm::dquat look_rotation(const glm::dvec3& direction, const glm::dvec3& up);

}  // namespace veltrane::scene_gen
