/*
 * Builds the show's binary glTF through a tools::GltfBuilder: textures painted from PlanetLook
 * settings, materials, procedurally made meshes, punctual lights, one perspective camera, the node
 * tree and one animation. Node helpers take a node by value and return it changed, so each node is
 * complete before gltf.node adds it. Materials refer to textures by index, meshes to materials and
 * animation channels to nodes, so these groups are built in that order. Rocket, camera, plume and
 * moon keys come from sampling the show's pose and scale functions.
 */
#include "scene.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "core/show_timeline.hpp"
#include "geometry.hpp"
#include "gltf_mesh.hpp"
#include "noise.hpp"
#include "show.hpp"
#include "textures.hpp"
#include "volume/volume_box.hpp"

namespace veltrane::scene_gen {

namespace {

// Four keys per second; glTF interpolates linearly between them.
constexpr double kKeyStep = 0.25;  // seconds between sampled keys

std::vector<double> to_vector(const glm::dvec3& v) { return {v.x, v.y, v.z}; }
// glTF stores rotations x, y, z, w, whereas glm::dquat's constructor takes w first, so dquat(1, 0,
// 0, 0) below is the identity.
std::vector<double> to_vector(const glm::dquat& q) { return {q.x, q.y, q.z, q.w}; }

tinygltf::Node node_named(const std::string& name, int mesh = -1) {
  tinygltf::Node node;
  node.name = name;
  node.mesh = mesh;
  return node;
}

tinygltf::Node placed(tinygltf::Node node, const glm::dvec3& translation,
                      const glm::dquat& rotation = glm::dquat(1, 0, 0, 0),
                      const glm::dvec3& scale = glm::dvec3(1.0)) {
  node.translation = to_vector(translation);
  // Identity rotation and unit scale are left out of the file; the rotation is normalised before
  // writing.
  if (rotation != glm::dquat(1, 0, 0, 0)) node.rotation = to_vector(glm::normalize(rotation));
  if (scale != glm::dvec3(1.0)) node.scale = to_vector(scale);
  return node;
}

// Replaces any extras with an object holding only RenderPass.
tinygltf::Node tagged(tinygltf::Node node, const std::string& render_pass) {
  tinygltf::Value::Object extras;
  extras["RenderPass"] = tinygltf::Value(render_pass);
  node.extras = tinygltf::Value(extras);
  return node;
}

tinygltf::Node with_light(tinygltf::Node node, int light) {
  tinygltf::Value::Object reference;
  reference["light"] = tinygltf::Value(light);
  // The node refers to a light by its index in the model's lights.
  node.extensions["KHR_lights_punctual"] = tinygltf::Value(reference);
  return node;
}

tinygltf::Material material(const std::string& name, const glm::dvec4& colour, double metallic,
                            double roughness, int base_texture = -1, int mr_texture = -1) {
  tinygltf::Material m;
  m.name = name;
  m.pbrMetallicRoughness.baseColorFactor = {colour.r, colour.g, colour.b, colour.a};
  m.pbrMetallicRoughness.metallicFactor = metallic;
  m.pbrMetallicRoughness.roughnessFactor = roughness;
  // -1 leaves a slot without texture; add_mesh writes texture coordinates only when either slot is
  // 0 or more.
  m.pbrMetallicRoughness.baseColorTexture.index = base_texture;
  m.pbrMetallicRoughness.metallicRoughnessTexture.index = mr_texture;
  return m;
}

int add_light(tools::GltfBuilder& gltf, const std::string& name, const std::string& type,
              const glm::dvec3& colour, double intensity) {
  tinygltf::Light light;
  light.name = name;
  light.type = type;
  light.color = to_vector(colour);
  light.intensity = intensity;
  if (type == "spot") {
    // glTF spot cone angles are in radians.
    light.spot.innerConeAngle = 0.15;
    light.spot.outerConeAngle = 0.4;
  }
  gltf.model.lights.push_back(light);
  return static_cast<int>(gltf.model.lights.size()) - 1;
}

glm::dmat4 at(const glm::dvec3& position, double yaw = 0.0) {
  // Translation is applied after the yaw, so the object turns about its own origin and then moves
  // to position.
  return glm::rotate(glm::translate(glm::dmat4(1.0), position), yaw, glm::dvec3(0, 1, 0));
}

// Mars's colour and metal-roughness maps are both painted from this one look.
const PlanetLook kMarsLook{
    .dark = {0.26, 0.11, 0.055},
    .mid = {0.60, 0.27, 0.12},
    .light = {0.80, 0.50, 0.30},
    .lowland_darkening = 0.35,
    .craters = 90,
    .ice_latitude = 0.93,
    .roughness = 0.85,
    .roughness_variation = 0.15,
    .seed = 4242,
};

const PlanetLook kRockLook{
    .dark = {0.17, 0.16, 0.15},
    .mid = {0.36, 0.34, 0.32},
    .light = {0.56, 0.54, 0.51},
    .lowland_darkening = 0.2,
    .craters = 140,
    .roughness = 0.95,
    .roughness_variation = 0.05,
    .seed = 77,
};

MeshData rocket_hull() {
  using rocket::kUnit;
  // Two runs meet at a hard edge: a base disc from the axis out at y = 1.4, and the body up to the
  // nose point on the axis at y = 9, all in kUnit units scaled once at the end.
  Profile cap{{0.0, 1.4}, {0.95, 1.4}};
  Profile body{{0.95, 1.4}, {1.0, 1.55}, {1.0, 6.3}, {0.98, 6.8}, {0.92, 7.3}, {0.82, 7.8},
               {0.68, 8.25}, {0.5, 8.6}, {0.3, 8.85}, {0.12, 8.98}, {0.0, 9.0}};
  return transformed(lathe({cap, body}, 64), glm::scale(glm::dmat4(1.0), glm::dvec3(kUnit)));
}

MeshData rocket_nozzle() {
  using rocket::kUnit;
  // Three runs give hard rims: the exit disc faces down, the bell narrows from radius 0.8 to 0.42,
  // and the top disc faces up.
  Profile exit{{0.0, 0.4}, {0.8, 0.4}};
  Profile bell{{0.8, 0.4}, {0.7, 0.7}, {0.55, 1.05}, {0.42, 1.45}};
  Profile top{{0.42, 1.45}, {0.0, 1.45}};
  return transformed(lathe({exit, bell, top}, 48), glm::scale(glm::dmat4(1.0), glm::dvec3(kUnit)));
}

// Four fins that double as landing legs: they reach down to the origin.
MeshData rocket_fins() {
  using rocket::kUnit;
  MeshData fins;
  for (int k = 0; k < 4; ++k) {
    const glm::dmat4 place = glm::rotate(glm::dmat4(1.0), std::numbers::pi / 4 + k * std::numbers::pi / 2,
                                         glm::dvec3(0, 1, 0));
    // Each fin spans radius 0.9 to 1.9 and height 0 to 2.6 before the turn of 45 + k x 90 degrees
    // about y.
    append(fins, transformed(box({1.0 * kUnit, 2.6 * kUnit, 0.12 * kUnit}),
                             place * at({1.4 * kUnit, 1.3 * kUnit, 0.0})));
  }
  return fins;
}

MeshData cylinder(double radius, double height, int segments) {
  // Bottom disc, wall and top disc as separate runs, centred on the origin.
  return lathe({{{0.0, -height / 2}, {radius, -height / 2}},
                {{radius, -height / 2}, {radius, height / 2}},
                {{radius, height / 2}, {0.0, height / 2}}},
               segments);
}

// The station's metal frame in its own frame: hub along +y, a ring, an arm
// along +x to the cradle that holds the rocket at x = 22.
MeshData station_frame() {
  // The hub has radius 4 and spans y -7 to 7.
  MeshData frame = cylinder(4.0, 14.0, 48);
  append(frame, transformed(torus(11.0, 0.9, 96, 16), at({0.0, 3.0, 0.0})));
  for (int k = 0; k < 4; ++k) {
    // Each spoke spans 4 to 11 from the hub axis, from the hub's wall to the ring at y = 3.
    append(frame, transformed(box({7.0, 0.6, 0.6}),
                              at({0.0, 3.0, 0.0}, k * std::numbers::pi / 2) * at({7.5, 0.0, 0.0})));
  }
  // The cradle ring clears the fins, which pass through it at launch.
  append(frame, transformed(box({14.0, 0.8, 0.8}), at({11.0, 0.0, 0.0})));
  // Lathed about +y, the cradle ring lies in the xz plane around x = 22; with the arm spanning x 4
  // to 18, the ring's tube starts at 22 - 3.6 - 0.3 = 18.1.
  append(frame, transformed(torus(3.6, 0.3, 64, 12), at({22.0, 0.0, 0.0})));
  append(frame, transformed(cylinder(1.2, 2.0, 24), at({0.0, 8.0, 0.0})));
  for (double z : {-1.0, 1.0}) {
    // Each boom spans |z| 3.5 to 9.5, where solar_arrays' panels, spanning |z| 9.5 to 25.5, begin.
    append(frame, transformed(box({0.4, 0.4, 6.0}), at({0.0, 0.0, z * 6.5})));
  }
  return frame;
}

MeshData solar_arrays() {
  MeshData arrays;
  for (double z : {-1.0, 1.0}) append(arrays, transformed(box({6.0, 0.12, 16.0}), at({0.0, 0.0, z * 17.5})));
  return arrays;
}

MeshData rock_mesh() {
  MeshData rock = uv_sphere(96, 48);
  displace_radially(rock, [](const glm::dvec3& d) {
    // A unit-radius base so nodes set the size; with fbm roughly in [-1, 1] the radius stays
    // mostly within 1 plus or minus 0.19.
    return 1.0 + 0.14 * fbm(d * 2.2, 5, 901u) + 0.05 * fbm(d * 7.0, 3, 902u);
  });
  return rock;
}

struct ShowAnimation {
  std::vector<float> times;
  std::vector<glm::vec3> rocket_translation, camera_translation;
  std::vector<glm::vec4> rocket_rotation, camera_rotation;
};

// Neighbouring keys of a rotation channel stay on the same side of the
// quaternion double cover, so no interpolation takes the long way round.
void push_rotation(std::vector<glm::vec4>& keys, glm::dquat q) {
  if (!keys.empty()) {
    const glm::vec4& prev = keys.back();
    // A negative dot product means q is on the far side; e.g. a previous key (0, 0, 0, 1) and q =
    // (0, 0, 0, -1) is the same rotation, stored flipped as (0, 0, 0, 1).
    if (prev.x * q.x + prev.y * q.y + prev.z * q.z + prev.w * q.w < 0) q = -q;
  }
  q = glm::normalize(q);
  keys.emplace_back(q.x, q.y, q.z, q.w);
}

ShowAnimation sample_show() {
  ShowAnimation a;
  // keys counts intervals, so keys + 1 samples cover both 0 and the end; an end time of 65 s would
  // give 261.
  const int keys = static_cast<int>(std::lround(SHOW_END_TIME / kKeyStep));
  for (int i = 0; i <= keys; ++i) {
    // t is computed from i rather than accumulated, so no rounding drift builds up.
    const double t = i * kKeyStep;
    a.times.push_back(static_cast<float>(t));
    const Pose rocket = rocket_pose(t);
    a.rocket_translation.emplace_back(rocket.position);
    push_rotation(a.rocket_rotation, rocket.rotation);
    const Pose camera = camera_pose(t);
    a.camera_translation.emplace_back(camera.position);
    push_rotation(a.camera_rotation, camera.rotation);
  }
  return a;
}

void add_channel(tinygltf::Animation& animation, int node, const std::string& path, int input,
                 int output) {
  tinygltf::AnimationSampler sampler;
  sampler.input = input;
  sampler.output = output;
  // Each channel gets its own sampler, even when channels share one input accessor.
  sampler.interpolation = "LINEAR";
  animation.samplers.push_back(sampler);
  tinygltf::AnimationChannel channel;
  channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
  channel.target_node = node;
  channel.target_path = path;
  animation.channels.push_back(channel);
}

}  // namespace

std::vector<unsigned char> build_show_glb() {
  const Layout& l = layout();
  tools::GltfBuilder gltf("veltrane scene_gen");

  // Textures: the planet's colour and metallic-roughness maps, and one
  // rock colour map shared by the moon and the boulders.
  const int planet_sampler =
      gltf.sampler(TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR, TINYGLTF_TEXTURE_FILTER_LINEAR,
                   TINYGLTF_TEXTURE_WRAP_REPEAT, TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE);
  // The shared sampler repeats in s, where u wraps round the equator, and clamps in t, which runs
  // pole to pole; the 2:1 texture sizes match that mapping.
  const int mars_albedo = gltf.texture(
      gltf.png_image(encode_png(planet_albedo(kMarsLook, 1024, 512)), "MarsAlbedo"), planet_sampler);
  const int mars_mr = gltf.texture(
      gltf.png_image(encode_png(planet_metal_roughness(kMarsLook, 512, 256)), "MarsMetalRoughness"),
      planet_sampler);
  const int rock_albedo = gltf.texture(
      gltf.png_image(encode_png(planet_albedo(kRockLook, 512, 256)), "RockAlbedo"), planet_sampler);

  // White base colour and factors of 1 let the textures' values through unscaled, since glTF
  // multiplies factor by texture.
  const int m_mars = gltf.material(material("MarsSurface", {1, 1, 1, 1}, 1.0, 1.0, mars_albedo, mars_mr));
  // No metal-roughness texture here: roughness is the constant 0.95.
  const int m_rock = gltf.material(material("Rock", {1, 1, 1, 1}, 0.0, 0.95, rock_albedo));
  const int m_hull = gltf.material(material("HullPaint", {0.86, 0.86, 0.83, 1}, 0.1, 0.35));
  const int m_nozzle = gltf.material(material("NozzleMetal", {0.32, 0.29, 0.26, 1}, 1.0, 0.3));
  const int m_fins = gltf.material(material("FinPaint", {0.7, 0.1, 0.07, 1}, 0.0, 0.5));
  const int m_station = gltf.material(material("StationMetal", {0.76, 0.76, 0.79, 1}, 0.9, 0.25));
  const int m_panel = gltf.material(material("SolarCells", {0.05, 0.09, 0.33, 1}, 0.6, 0.2));
  const int m_pad = gltf.material(material("PadConcrete", {0.36, 0.34, 0.31, 1}, 0.0, 0.9));

  // Meshes. Only the planet needs 32-bit indices (it has more than 65,535
  // vertices); every other mesh uses 16-bit ones.
  const MeshData mars =
      transformed(uv_sphere(384, 192), glm::scale(glm::dmat4(1.0), glm::dvec3(l.mars_radius)));
  const MeshData hull = rocket_hull(), nozzle = rocket_nozzle(), fins = rocket_fins();
  const MeshData frame = station_frame(), arrays = solar_arrays();
  const MeshData rock = rock_mesh();
  // Height 1 centred 0.5 below pad_height puts the pad's top face exactly at pad_height.
  const MeshData pad = transformed(cylinder(5.0, 1.0, 64), at({0.0, l.pad_height - 0.5, 0.0}));
  const MeshData bounds = cube_edges();
  // true selects 32-bit indices: the sphere has 385 x 193 = 74,305 vertices.
  const int mesh_mars = add_mesh(gltf, "MarsSphere", {{&mars, m_mars, true}});
  const int mesh_rocket =
      add_mesh(gltf, "Rocket", {{&hull, m_hull}, {&nozzle, m_nozzle}, {&fins, m_fins}});
  const int mesh_station = add_mesh(gltf, "Station", {{&frame, m_station}, {&arrays, m_panel}});
  const int mesh_rock = add_mesh(gltf, "Rock", {{&rock, m_rock}});
  const int mesh_pad = add_mesh(gltf, "LandingPad", {{&pad, m_pad}});
  // No material, 16-bit indices, drawn as line pairs; cube_edges has no normals or uvs.
  const int mesh_bounds = add_mesh(gltf, "VolumeBounds", {{&bounds, -1, false, TINYGLTF_MODE_LINE}});

  // Lights, sized for output without tone mapping: about 1 = full white.
  const int sun = add_light(gltf, "Sun", "directional", {1.0, 0.96, 0.9}, 3.2);
  const int lamp_red = add_light(gltf, "StationLampRed", "point", {1.0, 0.15, 0.1}, 40.0);
  const int lamp_green = add_light(gltf, "StationLampGreen", "point", {0.15, 1.0, 0.2}, 40.0);
  const int flood = add_light(gltf, "Floodlight", "spot", {1.0, 0.97, 0.92}, 600.0);
  const int beacon = add_light(gltf, "Beacon", "point", {1.0, 0.6, 0.2}, 25.0);

  // The only camera, index 0; its field of view and aspect match those in report.cpp.
  tinygltf::Camera camera;
  camera.name = "ShowCamera";
  camera.type = "perspective";
  camera.perspective.yfov = 0.65;
  camera.perspective.aspectRatio = 16.0 / 9.0;
  camera.perspective.znear = 0.5;
  camera.perspective.zfar = 2100.0;
  gltf.model.cameras.push_back(camera);

  std::vector<int> roots;

  // Mars and the landing site on it.
  const int n_mars = gltf.node(placed(node_named("Mars", mesh_mars), l.mars_centre));
  roots.push_back(n_mars);
  // The matrix columns become the site's x, y and z axes, so the pad's +y is l.up; this assumes
  // tangent and up are unit length and perpendicular.
  const glm::dquat site_rotation =
      glm::quat_cast(glm::dmat3(l.tangent, l.up, glm::cross(l.tangent, l.up)));
  // Mars's radius is baked into its vertices rather than its node scale, so the site and its
  // children use plain units relative to Mars's centre.
  const int n_site = gltf.node(
      placed(node_named("LandingSite"), l.up * l.mars_radius, site_rotation));
  gltf.add_child(n_mars, n_site);
  gltf.add_child(n_site, gltf.node(node_named("LandingPad", mesh_pad)));
  for (double side : {-1.0, 1.0}) {
    // Beacons stand 4.6 out on a pad of radius 5, 0.6 above its top face.
    gltf.add_child(n_site, gltf.node(placed(with_light(node_named("Beacon"), beacon),
                                                {side * 4.6, l.pad_height + 0.6, 0.0})));
  }
  for (std::uint32_t i = 0; i < 9; ++i) {
    // Each property draws from its own seed (31 to 36), so every run places the nine boulders
    // identically: distance 8 to 22, one ninth of a turn each with up to 0.6 of that as jitter,
    // size 0.6 to 2.4.
    const double distance = 8.0 + 14.0 * hash_unit(i, 31);
    const double angle = 2.0 * std::numbers::pi * (i + 0.6 * hash_unit(i, 32)) / 9.0;
    const double size = 0.6 + 1.8 * hash_unit(i, 33);
    // d squared over 2R is about how far the sphere falls below the site's flat plane at distance
    // d, e.g. 0.2 for d = 20 and R = 1000; a quarter of the size sinks the rock further.
    const double drop = distance * distance / (2.0 * l.mars_radius) + 0.25 * size;
    // Up to 6 rad about an axis tilted from +y by at most 0.5 in x and z.
    const glm::dquat spin = glm::angleAxis(6.0 * hash_unit(i, 34), glm::normalize(
        glm::dvec3(hash_unit(i, 35) - 0.5, 1.0, hash_unit(i, 36) - 0.5)));
    gltf.add_child(n_site, gltf.node(tagged(
        placed(node_named("Boulder", mesh_rock),
               {distance * std::cos(angle), -drop, distance * std::sin(angle)}, spin,
               glm::dvec3(1.25, 0.8, 1.0) * size),
        "DeferredPbrGeometryPass")));
  }

  // The station, placed by a matrix, with its lamps and the floodlight on
  // the rocket.
  tinygltf::Node station = node_named("Station", mesh_station);
  for (int c = 0; c < 4; ++c) {
    // glm indexes column first and glTF's matrix is column-major, so pushing columns in order
    // matches.
    for (int r = 0; r < 4; ++r) station.matrix.push_back(l.station[c][r]);
  }
  const int n_station = gltf.node(station);
  roots.push_back(n_station);
  // Lamps sit at z plus or minus 26, just beyond the panels' outer ends at 25.5.
  gltf.add_child(n_station, gltf.node(placed(with_light(node_named("StationLampRed"), lamp_red),
                                                 {0.0, 0.5, 26.0})));
  gltf.add_child(n_station, gltf.node(placed(with_light(node_named("StationLampGreen"), lamp_green),
                                                 {0.0, 0.5, -26.0})));
  const glm::dvec3 flood_at{5.0, -6.0, 3.0};
  // look_rotation is given the direction from the light to a point near the cradle ring at x = 22.
  gltf.add_child(n_station, gltf.node(placed(
      with_light(node_named("Floodlight"), flood), flood_at,
      look_rotation(glm::dvec3(22.0, -0.7, 0.0) - flood_at, {0.0, 1.0, 0.0}))));

  // The moon shares the boulders' unit rock mesh, sized by node scale.
  const int n_moon = gltf.node(placed(node_named("Moon", mesh_rock), l.moon,
                                          glm::dquat(1, 0, 0, 0), glm::dvec3(l.moon_radius)));
  roots.push_back(n_moon);

  const Pose rocket_start = rocket_pose(0.0);
  // The static node starts at the animation's first key, so the scene looks the same before
  // playback.
  const int n_rocket = gltf.node(
      placed(node_named("Rocket", mesh_rocket), rocket_start.position, rocket_start.rotation));
  roots.push_back(n_rocket);
  const Pose plume = plume_local_pose();
  // The plume node has no mesh; only its scale is animated.
  const int n_plume = gltf.node(placed(node_named("RocketPlume"), plume.position, plume.rotation));
  gltf.add_child(n_rocket, n_plume);

  const Pose camera_start = camera_pose(0.0);
  tinygltf::Node camera_node =
      placed(node_named("Camera"), camera_start.position, camera_start.rotation);
  camera_node.camera = 0;
  const int n_camera = gltf.node(camera_node);
  roots.push_back(n_camera);

  // For a directional light only the node's orientation affects lighting; the position just places
  // it in the scene.
  roots.push_back(gltf.node(placed(with_light(node_named("Sun"), sun), l.mars_centre + l.up * 300.0,
                                       look_rotation(l.sun_direction, l.up))));

  // Marks the density volume's extent; a helper the renderer never draws.
  roots.push_back(gltf.node(tagged(placed(node_named("VolumeBounds", mesh_bounds), l.mars_centre,
                                              glm::dquat(1, 0, 0, 0), glm::dvec3(VOLUME_BOX_EDGE / 2)),
                                       "None")));

  // The show's one animation.
  const ShowAnimation show = sample_show();
  // All four rocket and camera channels were sampled at these times, so they share one input
  // accessor.
  const int times = gltf.key_times(show.times);
  tinygltf::Animation animation;
  animation.name = "Show";
  add_channel(animation, n_rocket, "translation", times, gltf.float_vectors(show.rocket_translation));
  add_channel(animation, n_rocket, "rotation", times, gltf.float_vectors(show.rocket_rotation));
  add_channel(animation, n_camera, "translation", times, gltf.float_vectors(show.camera_translation));
  add_channel(animation, n_camera, "rotation", times, gltf.float_vectors(show.camera_rotation));

  // Four keys only, so the plume's scale moves in straight lines between plume_scale's values at
  // these moments.
  const std::vector<float> plume_times{0.0f, static_cast<float>(timeline::kThrottleDown),
                                       static_cast<float>(timeline::kThrottled),
                                       SHOW_END_TIME};
  std::vector<glm::vec3> plume_scales;
  for (float t : plume_times) plume_scales.emplace_back(plume_scale(t));
  // The file holds the key values before their times. Each is written in a
  // statement of its own: a compiler may evaluate a call's arguments in any
  // order, and the file would depend on it.
  const int plume_scale_keys = gltf.float_vectors(plume_scales);
  add_channel(animation, n_plume, "scale", gltf.key_times(plume_times), plume_scale_keys);

  std::vector<float> moon_times;
  std::vector<glm::vec4> moon_spin;
  const glm::dvec3 moon_axis = glm::normalize(glm::dvec3(0.2, 1.0, 0.1));
  constexpr double kMoonKeyStep = 5.0;  // seconds
  // A key every 5 s turning 0.25 rad, up to the last multiple of 5 not past the end.
  for (int i = 0; i * kMoonKeyStep <= SHOW_END_TIME; ++i) {
    moon_times.push_back(static_cast<float>(i * kMoonKeyStep));
    push_rotation(moon_spin, glm::angleAxis(0.05 * i * kMoonKeyStep, moon_axis));
  }
  const int moon_spin_keys = gltf.float_vectors(moon_spin);
  add_channel(animation, n_moon, "rotation", gltf.key_times(moon_times), moon_spin_keys);
  gltf.model.animations.push_back(animation);

  tinygltf::Scene scene;
  scene.name = "Show";
  scene.nodes = roots;
  gltf.model.scenes.push_back(scene);
  // The file has one scene, and it is the default.
  gltf.model.defaultScene = 0;
  return gltf.glb();
}

}  // namespace veltrane::scene_gen
