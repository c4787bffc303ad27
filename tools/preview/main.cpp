// Draws the scene file's meshes with simple shading from its animated camera
// and saves frames, so that the framing of the show can be judged without
// the demo's pipeline. Usage:
//   veltrane_preview SCENE.glb OUTPUT_DIR [SECONDS...]   (default 5 20 40 52 60)
// Each SECONDS is a moment of the show, a plain decimal from 0 to its end
// (SHOW_END_TIME); the frames are drawn in time order, whatever the order of
// the arguments, each at its own moment.
#include "gl/gl.hpp"
// GLFW after the loader, so it does not pull in a GL header of its own.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/duration.hpp"
#include "core/fatal.hpp"
#include "core/number_text.hpp"
#include "core/show_timeline.hpp"
#include "buffer/frame_buffer.hpp"
#include "buffer/render_buffer.hpp"
#include "hidden_window/hidden_window.hpp"
#include "mesh/primitive.hpp"
#include "scene/scene_manager.hpp"
#include "shader/pbr/material.hpp"
#include "shader/program.hpp"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

const char* const kVertex = R"(#version 460 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 viewProjectMatrix;
uniform mat4 modelMatrix;
out vec3 worldNormal;
out vec2 texCoord;
void main() {
  worldNormal = mat3(modelMatrix) * normal;
  texCoord = uv;
  gl_Position = viewProjectMatrix * modelMatrix * vec4(position, 1.0);
}
)";

// Lambert light from the sun plus a flat ambient term; lines (no normal)
// come out in the plain albedo.
const char* const kFragment = R"(#version 460 core
in vec3 worldNormal;
in vec2 texCoord;
uniform vec4 albedo;
uniform sampler2D albedoTexture;
uniform bool albedoTexturePresent;
uniform vec3 sunDirection;
uniform bool lit;
out vec4 fragColor;
void main() {
  vec3 base = albedo.rgb;
  if (albedoTexturePresent) base *= texture(albedoTexture, texCoord).rgb;
  float light = 1.0;
  if (lit) light = 0.15 + max(dot(normalize(worldNormal), -sunDirection), 0.0);
  fragColor = vec4(base * light, 1.0);
}
)";

// A hidden window whose context the preview draws with; the frames go to the
// preview's own render buffers, so the window's size does not matter.
struct Context {
  GLFWwindow* window = veltrane::open_hidden_gl_window("veltrane_preview");
  Context() {
    if (window == nullptr) {
      glfwTerminate();
      throw std::runtime_error("no OpenGL context to draw with");
    }
  }
  ~Context() {
    glfwDestroyWindow(window);
    glfwTerminate();
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

// Colour and depth render buffers of the preview size.
struct Target {
  veltrane::FrameBuffer frame_buffer;
  veltrane::RenderBuffer colour;
  veltrane::RenderBuffer depth;
  Target() {
    colour.bind();
    colour.storage(GL_RGBA8, kWidth, kHeight);
    depth.bind();
    depth.storage(GL_DEPTH_COMPONENT24, kWidth, kHeight);
    frame_buffer.attach_render_buffer(colour, veltrane::Attachment::Color(0), GL_FRAMEBUFFER);
    frame_buffer.attach_render_buffer(depth, veltrane::Attachment::Depth, GL_FRAMEBUFFER);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      throw std::runtime_error("preview frame buffer incomplete");
    }
  }
};

// Uniforms are set directly: the preview does not cache them.
struct Program {
  veltrane::ShaderProgram program;
  GLint at(const char* name) const { return glGetUniformLocation(program.handle(), name); }
};

Program make_program() {
  auto program = veltrane::ShaderProgram::from_vertex_fragment(kVertex, kFragment);
  if (!program) throw std::runtime_error(program.error().report());
  return {std::move(*program)};
}

void draw_tree(const veltrane::SceneObject& object, const Program& program) {
  if (object.mesh && object.render_pass != veltrane::RenderPass::None) {
    glUniformMatrix4fv(program.at("modelMatrix"), 1, GL_FALSE, glm::value_ptr(object.global_transform()));
    for (const auto& primitive : object.mesh->primitives) {
      if (!primitive->index_count) continue;
      const auto& material = *primitive->material;
      glUniform4fv(program.at("albedo"), 1, glm::value_ptr(material.albedo));
      glUniform1i(program.at("albedoTexturePresent"), material.albedo_texture != nullptr);
      if (material.albedo_texture) {
        glUniform1i(program.at("albedoTexture"), static_cast<GLint>(material.albedo_texture->unit()));
      }
      glUniform1i(program.at("lit"), primitive->render_mode == veltrane::RenderMode::Triangles);
      glBindVertexArray(primitive->vao.handle());
      glDrawElements(static_cast<GLenum>(primitive->render_mode), static_cast<GLsizei>(*primitive->index_count),
                     primitive->index_type, nullptr);
    }
    glBindVertexArray(0);
  }
  for (const auto& child : object.children) draw_tree(*child.read(), program);
}

void save_png(const std::filesystem::path& path) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  stbi_flip_vertically_on_write(1);
  if (!stbi_write_png(path.c_str(), kWidth, kHeight, 4, pixels.data(), kWidth * 4)) {
    throw std::runtime_error("could not write " + path.string());
  }
}

// The moments of the show that the arguments name, in time order; none when
// one of them is not such a moment, which is then named on the standard error.
std::optional<std::vector<double>> read_moments(int argc, char** argv) {
  std::vector<double> moments;
  for (int i = 3; i < argc; ++i) {
    const auto moment = veltrane::parse_unsigned_decimal(argv[i]);
    if (!moment || *moment > veltrane::SHOW_END_TIME) {
      std::fprintf(stderr, "%s: SECONDS \"%s\" is not a moment of the show: a plain decimal from 0 to %g is wanted\n",
                   argv[0], argv[i], static_cast<double>(veltrane::SHOW_END_TIME));
      return std::nullopt;
    }
    moments.push_back(*moment);
  }
  if (moments.empty()) moments = {5, 20, 40, 52, 60};
  // The scene's clock only moves forward.
  std::ranges::sort(moments);
  return moments;
}

}  // namespace

int main(int argc, char** argv) {
  const auto usage = [&] { std::fprintf(stderr, "usage: %s SCENE.glb OUTPUT_DIR [SECONDS...]\n", argv[0]); };
  if (argc < 3) {
    usage();
    return 2;
  }
  const auto moments = read_moments(argc, argv);
  if (!moments) {
    usage();
    return 2;
  }
  try {
    const std::filesystem::path out_dir = argv[2];
    std::filesystem::create_directories(out_dir);
    Context context;
    Target target;
    const Program program = make_program();
    veltrane::SceneManager manager;
    manager.load(argv[1]);
    veltrane::Scene* scene = manager.current();
    if (scene == nullptr) throw std::runtime_error(std::string("no scene in ") + argv[1]);

    glBindFramebuffer(GL_FRAMEBUFFER, target.frame_buffer.handle());
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.02f, 0.02f, 0.05f, 1.0f);
    program.program.use();

    long steps = 0;
    for (double moment : *moments) {
      while ((steps + 1) * veltrane::FIXED_TIME_STEP.as_secs_f32() <= moment) {
        scene->update(veltrane::FIXED_TIME_STEP);
        ++steps;
      }
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glUniformMatrix4fv(program.at("viewProjectMatrix"), 1, GL_FALSE,
                         glm::value_ptr(scene->view_project_matrix));
      glUniform3fv(program.at("sunDirection"), 1,
                   glm::value_ptr(glm::normalize(scene->directional_lights[0].direction)));
      for (const auto& root : scene->objects) draw_tree(*root.read(), program);
      char name[32];
      std::snprintf(name, sizeof name, "preview-%05.1fs.png", moment);
      save_png(out_dir / name);
      std::printf("%s\n", (out_dir / name).c_str());
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Error: %s\n", e.what());
    return 1;
  } catch (const veltrane::FatalStop& stop) {
    std::fprintf(stderr, "Error: %s\n", stop.message().value_or("fatal stop").c_str());
    return 1;
  }
}
