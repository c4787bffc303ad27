/*
 * Prints a fixed table of camera framing at chosen show times from the show's poses and layout.
 * For each time it gives the camera's distance to the rocket's centre and to the plume's origin,
 * the rocket base's height above the Mars sphere, screen positions of the rocket centre and Mars's
 * centre, and Mars's apparent radius relative to half the vertical view.
 */
#include "report.hpp"

#include <cmath>

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "show.hpp"

namespace veltrane::scene_gen {

namespace {

// Screen position in normalised device coordinates (x right, y up), or a
// note that the point lies behind the camera.
std::string on_screen(const Pose& camera, const glm::dvec3& point) {
  // In camera space the view looks down -z, so z >= 0 is behind.
  const glm::dvec3 local = glm::inverse(camera.rotation) * (point - camera.position);
  if (local.z >= 0) return "behind";
  // The same 0.65 rad vertical field of view and 16:9 aspect as the scene's camera; x is divided
  // by the aspect.
  const double f = 1.0 / std::tan(0.65 / 2.0);
  return fmt::format("({:+.2f},{:+.2f})", f / (16.0 / 9.0) * local.x / -local.z,
                     f * local.y / -local.z);
}

}  // namespace

void print_framing_report(std::ostream& out) {
  const Layout& l = layout();
  fmt::print(out, "{:>5} {:>7} {:>7} {:>7} {:>15} {:>15} {:>7}\n", "t", "rocket", "plume", "alt",
             "rocket@screen", "mars@screen", "mars r");
  for (double t : {0.0, 5.0, 8.0, 14.0, 20.0, 26.0, 33.0, 34.0, 36.0, 40.0, 44.0, 46.0, 48.0,
                   50.0, 52.0, 54.0, 55.0, 57.0, 60.0, 65.0}) {
    const Pose camera = camera_pose(t);
    const Pose rocket = rocket_pose(t);
    const Pose plume = plume_local_pose();
    // The plume pose is local to the rocket, so its world point is the rocket's position plus the
    // rotated offset.
    const glm::dvec3 nozzle = rocket.position + rocket.rotation * plume.position;
    const glm::dvec3 centre =
        rocket.position + rocket.rotation * glm::dvec3(0.0, rocket::kHeight / 2, 0.0);
    const double mars_distance = glm::length(l.mars_centre - camera.position);
    fmt::print(out, "{:5.1f} {:7.1f} {:7.1f} {:7.1f} {:>15} {:>15} {:7.3f}\n", t,
               glm::length(centre - camera.position), glm::length(nozzle - camera.position),
               glm::length(rocket.position - l.mars_centre) - l.mars_radius,
               on_screen(camera, centre), on_screen(camera, l.mars_centre),
               std::tan(std::asin(l.mars_radius / mars_distance)) / std::tan(0.65 / 2.0));
  }
}

}  // namespace veltrane::scene_gen
