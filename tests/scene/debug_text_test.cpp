/*
 * Tests the debug text that to_string gives for scene, mesh and material types, read as "Type {
 * field: value, ... }" with nested records inline. form_of splits such a text into its type and
 * top-level field names, so one loop checks every type's name, field order and a sample value. A
 * second test checks how weak parent and self links print.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/primitive.hpp"
#include "scene/scene_manager.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

// The type name and the top-level field names of a "Type { a: .., b: .. }"
// text, skipping whatever nested records, lists, vectors and quoted names
// the values hold. A text that does not close its record right at its end
// gets the field "<unbalanced>".
struct Form {
  std::string type;
  std::vector<std::string> fields;
};

Form form_of(std::string_view text) {
  Form form;
  const auto open = text.find(" { ");
  // No " { " means a record without fields, so the whole text is the type.
  if (open == std::string_view::npos) return {std::string(text), {}};
  form.type = text.substr(0, open);
  // depth counts brackets opened inside values; in_name is true from the record's start or a
  // top-level comma up to the next colon.
  int depth = 0;
  bool quoted = false, in_name = true;
  std::string name;
  std::size_t i = open + 3;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside a quoted name only the closing quote matters, so brackets and colons in names
      // change nothing.
      quoted = c != '"';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '{' || c == '(' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ')' || c == ']') {
      // Checks the depth before decrementing: a closer met at depth 0 is the record's own "}", and
      // i stays on it.
      if (depth-- == 0) break;
    } else if (depth == 0 && in_name && c == ':') {
      form.fields.push_back(name);
      name.clear();
      in_name = false;
    } else if (depth == 0 && in_name && c != ' ') {
      name += c;
    } else if (depth == 0 && c == ',') {
      in_name = true;
    }
  }
  // The record's "}" must be the last character: in "Camera { yfov: 1 }" (18 characters) the loop
  // stops at i = 17; running off the end leaves i = 18.
  if (i + 1 != text.size()) form.fields.push_back("<unbalanced>");
  return form;
}

template <class Animator>
Shared<Animator> animator() {
  // Designated initialisers must follow declaration order; the outputs are value-initialised,
  // which is why a rotation's text shows (0, 0, 0, 0).
  return Shared<Animator>::make(Animator{.scene_object_index = 1, .in_buffer = {0, 1}, .out_buffer = {{}, {}},
                                         .min_time = 0, .max_time = 1});
}

class DebugTextTest : public testing::GlTest {};

TEST_F(DebugTextTest, EveryRecordNamesItsTypeAndFieldsInOrder) {
  const auto material = std::make_shared<const PbrMaterial>(PbrMaterial::default_material());
  auto primitive = std::make_shared<Primitive>();
  primitive->material = material;
  const auto mesh = std::make_shared<const Mesh>(Mesh{.name = "Cube", .primitives = {primitive}});
  const auto camera = std::make_shared<const Camera>(Camera{0.8f, 1.5f, 0.1f, 100.0f});

  // A root with a camera, animators and one child, so that the forms nest.
  auto child = SceneObject::create(SceneObject{.name = "Child", .mesh = mesh});
  auto root = SceneObject::create(SceneObject{.name = "Root",
                                              .position_animator = animator<PositionAnimator>(),
                                              .rotation_animator = animator<RotationAnimator>(),
                                              .scale_animator = animator<ScaleAnimator>(),
                                              .camera = camera,
                                              .point_light = std::make_shared<const PointLight>(),
                                              .children = {child}});
  // The child is made first, so its parent link can only be set once the root exists.
  child.write()->parent = root.downgrade();
  Scene scene;
  scene.objects = {root};
  // Lists of objects print the objects' names, as the camera_objects fragment below shows, not
  // their full records.
  scene.camera_objects = {root};
  scene.point_light_objects = {root};

  const std::vector<std::string> animator_fields = {"scene_object_index", "in_buffer", "out_buffer",
                                                    "interpolation", "min_time", "max_time", "time"};
  struct Case {
    std::string text;
    std::string type;
    std::vector<std::string> fields;
    std::string fragment;  // one value form the text must hold
  };
  const std::vector<Case> cases = {
      {camera->to_string(), "Camera", {"yfov", "aspect_ratio", "near", "far"}, "aspect_ratio: 1.5"},
      {material->to_string(),
       "PbrMaterial",
       {"albedo", "albedo_texture", "ao", "roughness", "metalness", "metalness_roughness_texture"},
       "albedo: (1, 1, 1, 1), albedo_texture: None"},
      {animator<PositionAnimator>().read()->to_string(), "PositionAnimator", animator_fields,
       "in_buffer: [0, 1], out_buffer: [(0, 0, 0), (0, 0, 0)]"},
      {animator<RotationAnimator>().read()->to_string(), "RotationAnimator", animator_fields,
       "out_buffer: [(0, 0, 0, 0), (0, 0, 0, 0)], interpolation: Linear, "},
      {animator<ScaleAnimator>().read()->to_string(), "ScaleAnimator", animator_fields, "scene_object_index: 1"},
      {root.read()->to_string(),
       "SceneObject",
       {"name", "position", "position_animator", "rotation", "rotation_animator", "scale", "scale_animator",
        "parent", "render_pass", "mesh", "camera", "directional_light", "point_light", "spot_light", "children",
        "self"},
       "position_animator: Some(PositionAnimator { "},
      {scene.to_string(),
       "Scene",
       {"directional_light_objects", "point_light_objects", "spot_light_objects", "camera_objects",
        "active_camera", "objects", "view_matrix", "project_matrix", "eye_position", "view_project_matrix",
        "directional_lights", "point_lights", "spot_lights"},
       "camera_objects: [\"Root\"]"},
      {primitive->to_string(),
       "Primitive",
       {"vao", "position_buffer", "normal_buffer", "uv_buffer", "index_buffer", "index_type", "index_count",
        "vertex_count", "material", "render_mode"},
       "index_count: None"},
      {mesh->to_string(), "Mesh", {"name", "primitives"}, "name: Some(\"Cube\"), primitives: [Primitive { "},
      {SceneManager().to_string(),
       "SceneManager",
       {"textures", "materials", "meshes", "scenes", "cameras", "current_scene", "position_animators",
        "rotation_animators", "scale_animators"},
       "textures: [], "},
  };
  // Each text must name its type, list exactly the expected top-level fields in order, and hold
  // its fragment verbatim.
  for (const auto& c : cases) {
    const Form form = form_of(c.text);
    EXPECT_EQ(form.type, c.type) << c.text;
    EXPECT_EQ(form.fields, c.fields) << c.text;
    EXPECT_NE(c.text.find(c.fragment), std::string::npos) << c.type << " lacks " << c.fragment << ": " << c.text;
  }
}

// The child's text links back to its parent without printing the parent
// again, and says when the parent is gone.
TEST_F(DebugTextTest, WeakLinksTellOnlyWhetherTheyAreAlive) {
  auto child = SceneObject::create(SceneObject{.name = "Child"});
  {
    auto root = SceneObject::create(SceneObject{.name = "Root", .children = {child}});
    child.write()->parent = root.downgrade();
    const std::string text = root.read()->to_string();
    // The first and last "Root" are the same, so the child's parent link prints no second copy of
    // the root.
    EXPECT_EQ(text.find("Root"), text.rfind("Root")) << text;
    EXPECT_NE(text.find("parent: Some(Weak { alive: true })"), std::string::npos) << text;
    EXPECT_NE(text.find("parent: None"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("self: Weak { alive: true } }")) << text;
  }
  // With the root's handle gone at the end of the block, the child's link is expected to report
  // its parent dead.
  EXPECT_NE(child.read()->to_string().find("parent: Some(Weak { alive: false })"), std::string::npos);
}

}  // namespace
}  // namespace veltrane
