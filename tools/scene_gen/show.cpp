#include "show.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "core/show_timeline.hpp"
#include "volume/volume_box.hpp"

namespace veltrane::scene_gen {

namespace {

double smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

Layout make_layout() {
  Layout l{};
  // The volume ray caster's box is centred here; the planet sits inside the
  // density ball (full to 51 units, gone by 61), which reads as its haze.
  l.mars_centre = VOLUME_CENTRE;
  l.mars_radius = 42.0;
  l.up = glm::normalize(glm::dvec3(0.62, 0.55, 0.56));
  l.tangent = glm::normalize(glm::cross(l.up, glm::dvec3(0.0, 1.0, 0.0)));
  // The craft falls towards the site at about 20 degrees from the vertical.
  l.approach = -glm::normalize(l.up + 0.36 * l.tangent);
  l.side = glm::normalize(glm::cross(l.approach, l.up));
  l.lift = glm::cross(l.side, l.approach);
  l.coast_speed = 7.0;
  l.pad_height = 0.3;

  l.touchdown = l.mars_centre + l.up * (l.mars_radius + l.pad_height);
  l.landing_burn = l.touchdown + l.up * 38.0 + l.tangent * 8.0;
  const double coast = l.coast_speed * (LANDING_BURN_TIME - CUTOFF_TIME);
  l.cutoff = l.landing_burn - l.approach * coast;
  // Constant thrust from rest reaches the coast speed at cut-off.
  const double burn = 0.5 * l.coast_speed * (CUTOFF_TIME - IGNITION_TIME);
  l.launch = l.cutoff - l.approach * burn;

  // The station holds the rocket in a cradle at the end of an arm: its hub
  // stands off to the far side of the rocket as the opening shot sees it,
  // its axis pointing away from Mars.
  const glm::dvec3 x_axis = l.side;
  const glm::dvec3 y_axis = -l.approach;
  const glm::dvec3 z_axis = glm::cross(x_axis, y_axis);
  const glm::dvec3 hub = l.launch + l.approach * (0.45 * rocket::kHeight) - l.side * 22.0;
  l.station = glm::dmat4(glm::dvec4(x_axis, 0.0), glm::dvec4(y_axis, 0.0),
                         glm::dvec4(z_axis, 0.0), glm::dvec4(hub, 1.0));

  l.moon = l.launch - l.side * 75.0 + l.approach * 25.0 + l.lift * 18.0;
  l.moon_radius = 14.0;
  l.sun_direction = -glm::normalize(0.7 * l.up + 0.55 * l.side - 0.25 * l.tangent);
  return l;
}

glm::dquat frame_rotation(const glm::dvec3& x, const glm::dvec3& y) {
  return glm::quat_cast(glm::dmat3(x, y, glm::cross(x, y)));
}

glm::dvec3 rocket_position(double t) {
  const Layout& l = layout();
  if (t <= IGNITION_TIME) return l.launch;
  if (t <= CUTOFF_TIME) {
    const double acceleration = l.coast_speed / (CUTOFF_TIME - IGNITION_TIME);
    const double dt = t - IGNITION_TIME;
    return l.launch + l.approach * (0.5 * acceleration * dt * dt);
  }
  if (t <= LANDING_BURN_TIME) return l.cutoff + l.approach * (l.coast_speed * (t - CUTOFF_TIME));
  if (t <= TOUCHDOWN_TIME) {
    // Hermite from the coast velocity to rest on the pad.
    const double span = TOUCHDOWN_TIME - LANDING_BURN_TIME;
    const double s = (t - LANDING_BURN_TIME) / span;
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s;
    return l.landing_burn * h00 + l.approach * (l.coast_speed * span) * h10 + l.touchdown * h01;
  }
  return l.touchdown;
}

// The nose points along the flight until the coast, when the craft pitches
// about its side axis to point the engine at the landing site.
glm::dquat rocket_rotation(double t) {
  const Layout& l = layout();
  const glm::dquat flight = frame_rotation(l.side, l.approach);
  const double flip = std::acos(std::clamp(glm::dot(l.approach, l.up), -1.0, 1.0));
  const double progress = smoothstep(36.5, 44.5, t);
  return glm::normalize(glm::angleAxis(flip * progress, l.side) * flight);
}

struct Shot {
  glm::dvec3 position;
  glm::dvec3 target;
  glm::dvec3 up;
};

Shot mix(const Shot& a, const Shot& b, double w) {
  return {glm::mix(a.position, b.position, w), glm::mix(a.target, b.target, w),
          glm::normalize(glm::mix(a.up, b.up, w))};
}

// Opening: the rocket in its cradle, the station behind it, Mars ahead.
Shot establishing(double t) {
  const Layout& l = layout();
  const glm::dvec3 drift = l.side * (0.6 * t);
  return {l.launch - l.approach * 60.0 + l.side * 45.0 + l.lift * 20.0 + drift,
          l.launch + l.approach * 40.0, l.lift};
}

// Main burn: a camera riding beside and behind the craft, far enough from
// the plume that its particles stay a few pixels wide.
Shot chase(double t) {
  const Layout& l = layout();
  const glm::dvec3 r = rocket_position(t);
  const double swing = 0.15 + 0.35 * smoothstep(IGNITION_TIME, CUTOFF_TIME, t);
  const glm::dvec3 across = std::cos(swing) * l.side + std::sin(swing) * l.lift;
  return {r - l.approach * 70.0 + across * 72.0, r + l.approach * 45.0, l.lift};
}

// Coast: close around the craft while it pitches over (no plume then).
Shot close_up(double t) {
  const Layout& l = layout();
  const glm::dvec3 centre =
      rocket_position(t) + (rocket_rotation(t) * glm::dvec3(0.0, 1.0, 0.0)) * (0.5 * rocket::kHeight);
  const double orbit = -0.3 + 0.9 * smoothstep(36.0, 45.0, t);
  const glm::dvec3 up = glm::normalize(glm::mix(l.lift, l.up, smoothstep(37.0, 45.0, t)));
  return {centre + (std::cos(orbit) * l.side + std::sin(orbit) * l.lift) * 26.0, centre, up};
}

// Landing burn: a wide view from above the site, the surface behind the
// plume so that its particles can be seen to bounce.
Shot landing(double t) {
  const Layout& l = layout();
  const double drift = t - LANDING_BURN_TIME;
  // Aim between the craft and the pad so that both stay in the picture.
  const glm::dvec3 between = glm::mix(l.touchdown, rocket_position(t), 0.55);
  return {l.touchdown + l.side * 95.0 + l.up * 55.0 - l.tangent * (10.0 + 0.8 * drift),
          between + l.up * 4.0, l.up};
}

// Touchdown and after: in close over the pad, slowly circling it.
Shot landed(double t) {
  const Layout& l = layout();
  const double angle = 0.25 * (t - TOUCHDOWN_TIME);
  const glm::dvec3 around = std::cos(angle) * l.side - std::sin(angle) * l.tangent;
  return {l.touchdown + around * 42.0 + l.up * 20.0, l.touchdown + l.up * 6.0, l.up};
}

Shot shot_at(double t) {
  if (t < IGNITION_TIME) return mix(establishing(t), chase(t), smoothstep(4.0, IGNITION_TIME, t));
  if (t < 37.5) return mix(chase(t), close_up(t), smoothstep(34.0, 37.5, t));
  if (t < LANDING_BURN_TIME) return mix(close_up(t), landing(t), smoothstep(45.0, LANDING_BURN_TIME, t));
  return mix(landing(t), landed(t), smoothstep(timeline::kThrottled, 58.0, t));
}

}  // namespace

const Layout& layout() {
  static const Layout l = make_layout();
  return l;
}

glm::dquat look_rotation(const glm::dvec3& direction, const glm::dvec3& up) {
  return glm::normalize(glm::quatLookAtRH(glm::normalize(direction), up));
}

Pose rocket_pose(double t) { return {rocket_position(t), rocket_rotation(t)}; }

Pose plume_local_pose() {
  // Local x turned onto -y: the exhaust leaves the nozzle downwards.
  return {{0.0, rocket::kNozzleExit, 0.0},
          glm::angleAxis(-glm::half_pi<double>(), glm::dvec3(0.0, 0.0, 1.0))};
}

glm::dvec3 plume_scale(double t) {
  const double ramp = std::clamp((t - timeline::kThrottleDown) /
                                     (timeline::kThrottled - timeline::kThrottleDown), 0.0, 1.0);
  return {1.0 - 0.4 * ramp, 1.0, 1.0};
}

Pose camera_pose(double t) {
  const Shot s = shot_at(t);
  return {s.position, look_rotation(s.target - s.position, s.up)};
}

}  // namespace veltrane::scene_gen
