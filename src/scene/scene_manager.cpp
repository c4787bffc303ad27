#include "scene/scene_manager.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>

#include <cstring>

#include "core/log.hpp"
#include "gl/loader.hpp"
#include "scene/gltf_access.hpp"
#include "scene/gltf_import.hpp"
#include "shader/value_text.hpp"

namespace veltrane {
namespace {

spdlog::logger& logger() {
  static const auto instance = logging::get("veltrane::scene::scene_manager");
  return *instance;
}

// An animation accessor's elements as `components` floats each, honouring the
// view's stride.
std::vector<float> read_floats(const tinygltf::Model& model, int accessor, std::size_t components) {
  const auto bytes = gltf::accessor_bytes(model, accessor, "No view for accessor", logger());
  if (bytes.accessor->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
      bytes.element_size != components * sizeof(float))
    gltf::reject(logger(), fmt::format("Animation accessor {} does not hold {} floats", accessor,
                                       components == 1 ? "SCALAR" : fmt::format("VEC{}", components)));
  std::vector<float> values(bytes.count * components);
  for (std::size_t i = 0; i < bytes.count; ++i)
    std::memcpy(&values[i * components], bytes.element(i), components * sizeof(float));
  return values;
}

template <class Animator>
Shared<Animator> make_animator(int node, std::vector<float> times, const std::vector<float>& values,
                               int output_accessor, Interpolation interpolation) {
  constexpr std::size_t components = Animator::Value::length();
  if (times.empty()) gltf::reject(logger(), "An animation channel has no key times");
  if (interpolation == Interpolation::CubicSpline && values.size() / components != 3 * times.size())
    gltf::reject(logger(), fmt::format("Animation accessor {} holds {} values for {} key times; a CUBICSPLINE "
                                       "sampler needs three per key time",
                                       output_accessor, values.size() / components, times.size()));
  if (values.size() / components < times.size())
    gltf::reject(logger(), fmt::format("Animation accessor {} holds fewer values than key times", output_accessor));
  Animator animator;
  animator.scene_object_index = static_cast<std::size_t>(node);
  animator.interpolation = interpolation;
  for (std::size_t i = 0; i < values.size() / components; ++i) {
    typename Animator::Value value;
    for (std::size_t c = 0; c < components; ++c) value[static_cast<int>(c)] = values[i * components + c];
    animator.out_buffer.push_back(value);
  }
  animator.min_time = times.front();
  animator.max_time = times.back();
  animator.in_buffer = std::move(times);
  return Shared<Animator>::make(std::move(animator));
}

// Every primitive uploads the whole views it reads, so a small file whose
// primitives share one large view can ask for far more memory than it holds.
constexpr std::uint64_t MESH_UPLOAD_LIMIT_MIB = 2048;

void reject_oversized_meshes(const tinygltf::Model& model) {
  std::uint64_t bytes = 0;
  for (const auto& mesh : model.meshes)
    for (const auto& primitive : mesh.primitives) bytes += Primitive::gltf_upload_bytes(primitive, model);
  if (bytes > (MESH_UPLOAD_LIMIT_MIB << 20))
    gltf::reject(logger(), fmt::format("The meshes would upload {} MiB of vertex and index data, more than the {} "
                                       "MiB allowed",
                                       bytes >> 20, MESH_UPLOAD_LIMIT_MIB));
}

// Every texture keeps a unit of its own for the whole run, so the file's
// textures and what the caller makes after them must fit the context's units.
void reject_too_many_texture_units(std::size_t textures, std::uint32_t units_taken_after) {
  const std::uint64_t needed = NEXT_TEXTURE_UNIT.load() + textures + units_taken_after;
  const auto units = static_cast<std::uint64_t>(gl::limits().max_combined_texture_image_units);
  if (needed > units)
    gltf::reject(logger(), fmt::format("The {} textures would bring the texture units in use to {} with the {} taken "
                                       "after the load, more than the {} combined texture image units of the "
                                       "OpenGL context",
                                       textures, needed, units_taken_after, units));
}

}  // namespace

SceneManager::~SceneManager() {
  textures.clear();
  materials.clear();
  meshes.clear();
  scenes.clear();
  cameras.clear();
  position_animators.clear();
  rotation_animators.clear();
  scale_animators.clear();
}

Scene* SceneManager::current() { return current_scene < scenes.size() ? &scenes[current_scene] : nullptr; }
const Scene* SceneManager::current() const {
  return current_scene < scenes.size() ? &scenes[current_scene] : nullptr;
}

void SceneManager::load(const std::string& path, std::uint32_t units_taken_after) {
  std::string error;
  const auto imported = gltf::import_file(path, error);
  if (!imported) {
    logger().error("Error loading gltf file {}. Error: {}", path, error);
    return;
  }
  const tinygltf::Model& model = *imported;

  // The reader keeps each buffer's bytes and each decoded image inside the
  // document itself, so blobs and images match the document's counts.
  VLOG_DEBUG(&logger(), "Buffers: {}", model.buffers.size());
  VLOG_DEBUG(&logger(), "Images: {}", model.images.size());
  VLOG_DEBUG(&logger(), "Nodes: {}", model.nodes.size());
  VLOG_DEBUG(&logger(), "Textures: {}", model.textures.size());

  reject_too_many_texture_units(model.textures.size(), units_taken_after);

  for (std::size_t i = 0; i < model.textures.size(); ++i) {
    const auto& gltf_texture = model.textures[i];
    if (!gltf::in_range(model.images, gltf_texture.source))
      gltf::reject(logger(), fmt::format("Image {} of texture {} does not exist", gltf_texture.source, i));
    const tinygltf::Sampler default_sampler;
    if (gltf_texture.sampler >= 0 && !gltf::in_range(model.samplers, gltf_texture.sampler))
      gltf::reject(logger(), fmt::format("Sampler {} of texture {} does not exist", gltf_texture.sampler, i));
    const auto& sampler =
        gltf_texture.sampler >= 0 ? model.samplers[static_cast<std::size_t>(gltf_texture.sampler)] : default_sampler;
    auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
    Texture::from_gltf(*texture, sampler, model.images[static_cast<std::size_t>(gltf_texture.source)]);
    texture->bind();
    glGenerateMipmap(GL_TEXTURE_2D);
    textures.push_back(std::move(texture));
  }

  VLOG_DEBUG(&logger(), "Materials: {}", model.materials.size());
  for (const auto& material : model.materials)
    materials.push_back(std::make_shared<const PbrMaterial>(PbrMaterial::from_gltf(material, textures)));
  materials.push_back(std::make_shared<const PbrMaterial>(PbrMaterial::default_material()));

  VLOG_DEBUG(&logger(), "Meshes: {}", model.meshes.size());
  reject_oversized_meshes(model);
  for (const auto& mesh : model.meshes)
    meshes.push_back(std::make_shared<const Mesh>(Mesh::from_gltf(mesh, model, materials)));

  VLOG_DEBUG(&logger(), "Cameras: {}", model.cameras.size());
  for (const auto& camera : model.cameras) cameras.push_back(std::make_shared<const Camera>(Camera::from_gltf(camera)));

  VLOG_DEBUG(&logger(), "Animations: {}", model.animations.size());
  for (const auto& animation : model.animations) {
    for (const auto& channel : animation.channels) {
      if (!gltf::in_range(animation.samplers, channel.sampler))
        gltf::reject(logger(), fmt::format("Animation sampler {} does not exist", channel.sampler));
      const auto& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
      const auto interpolation = interpolation_from_gltf(sampler.interpolation);
      if (!interpolation)
        gltf::reject(logger(), fmt::format("Animation sampler {} has the unknown interpolation \"{}\"",
                                           channel.sampler, sampler.interpolation));
      auto times = read_floats(model, sampler.input, 1);
      const auto& path = channel.target_path;
      if (path == "translation") {
        position_animators.push_back(make_animator<PositionAnimator>(
            channel.target_node, std::move(times), read_floats(model, sampler.output, 3), sampler.output,
            *interpolation));
      } else if (path == "rotation") {
        rotation_animators.push_back(make_animator<RotationAnimator>(
            channel.target_node, std::move(times), read_floats(model, sampler.output, 4), sampler.output,
            *interpolation));
      } else if (path == "scale") {
        scale_animators.push_back(make_animator<ScaleAnimator>(
            channel.target_node, std::move(times), read_floats(model, sampler.output, 3), sampler.output,
            *interpolation));
      } else if (path == "weights") {
        VLOG_INFO(&logger(), "MorphTargetWeights not supported. Skipping...");
      } else {
        VLOG_INFO(&logger(), "Animation path {} not supported. Skipping...", path);
      }
    }
  }

  VLOG_DEBUG(&logger(), "Scenes: {}", model.scenes.size());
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
