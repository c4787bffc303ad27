/*
 * Loads a glTF file into the manager's lists and keeps them for the whole run. load imports the
 * file and checks the texture-unit and upload-size limits. It then builds textures, materials,
 * meshes, cameras, animators and scenes in that order, each stage reading lists that earlier
 * stages filled: materials take textures, meshes take materials, and scene objects take meshes,
 * cameras and animators by glTF index. The destructor releases the lists in a fixed order through
 * release_in_order. current returns the selected scene, or null when the index is out of range.
 */
#include "scene/scene_manager.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/release.hpp"
#include "core/value_text.hpp"
#include "gl/loader.hpp"
#include "gltf/gltf_access.hpp"
#include "gltf/gltf_import.hpp"
#include "scene/animation_import.hpp"

namespace veltrane {
namespace {

spdlog::logger& logger() {
  static const auto instance = logging::get("veltrane::scene::scene_manager");
  return *instance;
}

// Every primitive uploads the whole views it reads, so a small file whose
// primitives share one large view can ask for far more memory than it holds.
constexpr std::uint64_t MESH_UPLOAD_LIMIT_MIB = 2048;

// The sum is taken over every primitive, so one view that several primitives read is counted once
// per primitive.
void reject_oversized_meshes(const tinygltf::Model& model) {
  std::uint64_t bytes = 0;
  for (const auto& mesh : model.meshes)
    for (const auto& primitive : mesh.primitives) bytes += Primitive::gltf_upload_bytes(primitive, model);
  // The shift turns MiB into bytes: 2048 << 20 is 2147483648. The message's bytes >> 20 rounds
  // down, so a total just over the limit can print as 2048 MiB.
  if (bytes > (MESH_UPLOAD_LIMIT_MIB << 20))
    reject(logger(), fmt::format("The meshes would upload {} MiB of vertex and index data, more than the {} "
                                 "MiB allowed",
                                 bytes >> 20, MESH_UPLOAD_LIMIT_MIB));
}

// Every texture keeps a unit of its own for the whole run, so the file's
// textures and what the caller makes after them must fit the context's units.
void reject_too_many_texture_units(std::size_t textures, std::uint32_t units_taken_after) {
  // The counter's current value, this file's textures and the caller's later units are added
  // together; for example a counter at 3, 10 textures and 2 later units give 15, which passes with
  // 16 units and is refused with 14.
  const std::uint64_t needed = NEXT_TEXTURE_UNIT.load() + textures + units_taken_after;
  const auto units = static_cast<std::uint64_t>(gl::limits().max_combined_texture_image_units);
  if (needed > units)
    reject(logger(), fmt::format("The {} textures would bring the texture units in use to {} with the {} taken "
                                 "after the load, more than the {} combined texture image units of the "
                                 "OpenGL context",
                                 textures, needed, units_taken_after, units));
}

// Texture `index` of the document with its image and sampler (the default
// sampler when it names none), mipmapped.
std::shared_ptr<Texture> make_texture(const tinygltf::Model& model, std::size_t index) {
  const auto& gltf_texture = model.textures[index];
  // The image index can be -1 or past the end, so it is checked before indexing model.images.
  if (!gltf::in_range(model.images, gltf_texture.source))
    reject(logger(), fmt::format("Image {} of texture {} does not exist", gltf_texture.source, index));
  // The fallback sampler is default-constructed and lives until the function returns, which
  // outlasts its only use in from_gltf.
  const tinygltf::Sampler default_sampler;
  // A negative sampler index means that none is named, so only a non-negative index must be in
  // range.
  if (gltf_texture.sampler >= 0 && !gltf::in_range(model.samplers, gltf_texture.sampler))
    reject(logger(), fmt::format("Sampler {} of texture {} does not exist", gltf_texture.sampler, index));
  const auto& sampler =
      gltf_texture.sampler >= 0 ? model.samplers[static_cast<std::size_t>(gltf_texture.sampler)] : default_sampler;
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  Texture::from_gltf(*texture, sampler, model.images[static_cast<std::size_t>(gltf_texture.source)]);
  // glGenerateMipmap acts on the texture bound to GL_TEXTURE_2D, so the bind must come first.
  texture->bind();
  glGenerateMipmap(GL_TEXTURE_2D);
  return texture;
}

}  // namespace

SceneManager::~SceneManager() {
  // The lists are released in field order rather than in reverse declaration order.
  release_in_order(textures, materials, meshes, scenes, cameras, position_animators, rotation_animators,
                   scale_animators);
}

// An empty scene list also gives null, because any index is then out of range.
Scene* SceneManager::current() { return current_scene < scenes.size() ? &scenes[current_scene] : nullptr; }
const Scene* SceneManager::current() const {
  return current_scene < scenes.size() ? &scenes[current_scene] : nullptr;
}

void SceneManager::load(const std::string& path, std::uint32_t units_taken_after) {
  std::string error;
  const auto imported = gltf::import_file(path, error);
  // An import failure is logged and returns before any list is touched.
  if (!imported) {
    logger().error("Error loading gltf file {}. Error: {}", path, error);
    return;
  }
  const tinygltf::Model& model = imported->model;

  // The reader keeps each buffer's bytes and each decoded image inside the
  // document itself, so blobs and images match the document's counts.
  VLOG_DEBUG(&logger(), "Buffers: {}", model.buffers.size());
  VLOG_DEBUG(&logger(), "Images: {}", model.images.size());
  VLOG_DEBUG(&logger(), "Nodes: {}", model.nodes.size());
  VLOG_DEBUG(&logger(), "Textures: {}", model.textures.size());

  // The check runs before the first texture is created, so a refused file leaves no textures
  // behind.
  reject_too_many_texture_units(model.textures.size(), units_taken_after);

  // Textures are built in file order, so a glTF texture index is also an index into textures.
  for (std::size_t i = 0; i < model.textures.size(); ++i) textures.push_back(make_texture(model, i));

  VLOG_DEBUG(&logger(), "Materials: {}", model.materials.size());
  for (const auto& material : model.materials)
    materials.push_back(std::make_shared<const PbrMaterial>(PbrMaterial::from_gltf(material, textures)));
  // The default material is appended after the file's materials, so its index equals the file's
  // material count: 5 for a file with five materials.
  materials.push_back(std::make_shared<const PbrMaterial>(PbrMaterial::default_material()));

  VLOG_DEBUG(&logger(), "Meshes: {}", model.meshes.size());
  // Sizes are checked before any mesh is uploaded, so an oversized file leaves no meshes made.
  reject_oversized_meshes(model);
  for (const auto& mesh : model.meshes)
    meshes.push_back(std::make_shared<const Mesh>(Mesh::from_gltf(mesh, model, materials)));

  VLOG_DEBUG(&logger(), "Cameras: {}", model.cameras.size());
  for (std::size_t i = 0; i < model.cameras.size(); ++i)
    cameras.push_back(std::make_shared<const Camera>(Camera::from_gltf(model.cameras[i], imported->camera_values[i])));

  VLOG_DEBUG(&logger(), "Animations: {}", model.animations.size());
  // Animators must exist before the scenes, because building a node looks them up by node index.
  import_animations(model, logger(), position_animators, rotation_animators, scale_animators);

  VLOG_DEBUG(&logger(), "Scenes: {}", model.scenes.size());
  // Scenes come last because their nodes take meshes, cameras and animators from this manager.
  for (const auto& scene : model.scenes) scenes.push_back(Scene::from_gltf(model, scene, *this));
}

std::string SceneManager::to_string() const {
  return fmt::format(
      "SceneManager {{ textures: {}, materials: {}, meshes: {}, scenes: {}, cameras: {}, current_scene: {}, "
      "position_animators: {}, rotation_animators: {}, scale_animators: {} }}",
      list_text(textures), list_text(materials), list_text(meshes), list_text(scenes), list_text(cameras),
      current_scene, list_text(position_animators), list_text(rotation_animators), list_text(scale_animators));
}

}  // namespace veltrane
