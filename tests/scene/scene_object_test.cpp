/*
 * Builds scene objects from glTF documents made with GltfBuilder through Scene::from_gltf, then
 * checks the object tree, the light and camera lists, names, local transforms and render-pass tags
 * read from node extras. Graphs that are not trees must end in a fatal stop, whose message
 * fatal_message captures, while LogCapture checks what was logged. The last tests make
 * SceneObjects by hand with SceneObject::create to check global_transform, which walks weak parent
 * handles, and update, which drives a shared position animator.
 */
#include "scene/scene_object.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "gltf_builder/gltf_builder.hpp"
#include "scene/scene.hpp"
#include "scene/scene_manager.hpp"
#include "support/fatal_expect.hpp"
#include "support/glm_expect.hpp"
#include "support/log_capture.hpp"

namespace veltrane {
namespace {

using testing::expect_near;
using testing::fatal_message;
using testing::LogCapture;
using tools::GltfBuilder;

// Collects each object's name in list order, so one expectation compares a whole list and its
// order.
std::vector<std::string> names(const std::vector<Shared<SceneObject>>& objects) {
  std::vector<std::string> out;
  for (const auto& o : objects) out.push_back(o.read()->name);
  return out;
}

// A holds A1 and A2 and B is a second root. Every node has a point light, and A also gets the
// camera and a second light, yet A is listed once. Only roots go into objects, while the light and
// camera lists run in post-order, children before their parent: A1, A2, A, B.
TEST(SceneObjectBuild, RegistersCameraAndLightObjectsInPostOrder) {
  GltfBuilder b;
  const int a1 = b.node("A1"), a2 = b.node("A2");
  const int a = b.node("A", {a1, a2});
  const int bn = b.node("B");
  for (int n : {a1, a2, a, bn}) b.light(n, "point", {1, 1, 1}, 1);
  b.perspective_camera();
  b.model.nodes[static_cast<std::size_t>(a)].camera = 0;
  b.light(a, "point", {1, 1, 1}, 1);
  b.scene({a, bn});
  SceneManager manager;
  manager.cameras.push_back(std::make_shared<const Camera>(Camera{1, 1, 0.1f, 10}));
  const Scene scene = Scene::from_gltf(b.model, b.model.scenes[0], manager);
  EXPECT_EQ(names(scene.objects), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names(scene.point_light_objects), (std::vector<std::string>{"A1", "A2", "A", "B"}));
  EXPECT_EQ(names(scene.camera_objects), std::vector<std::string>{"A"});
  // Children know their parent, roots have none.
  const auto root = scene.objects[0].read();
  EXPECT_FALSE(root->parent);
  const auto child = root->children[0].read();
  ASSERT_TRUE(child->parent);
  // The parent is a weak handle, so it is locked before its identity is compared with the root.
  EXPECT_TRUE(child->parent->lock()->same_as(scene.objects[0]));
}

// Intensity is expected to be colour times intensity: {1, 0.5, 0.25} times 4 gives {4, 2, 1}, and
// the point light's empty colour acts as white, so 2 gives {2, 2, 2}. Direction and position stay
// in the node's own frame: -z and the origin.
TEST(SceneObjectBuild, LightsTakeColourTimesIntensityAndLocalFrames) {
  GltfBuilder b;
  const int d = b.node("D"), p = b.node("P"), s = b.node("S");
  b.light(d, "directional", {1, 0.5, 0.25}, 4);
  b.light(p, "point", {}, 2);
  b.light(s, "spot", {1, 1, 1}, 1);
  b.model.lights.back().spot.outerConeAngle = 0.5;
  b.model.lights.back().spot.innerConeAngle = 0.0;
  b.scene({d, p, s});
  SceneManager manager;
  const Scene scene = Scene::from_gltf(b.model, b.model.scenes[0], manager);
  const auto dl = *scene.objects[0].read()->directional_light;
  EXPECT_EQ(dl.direction, glm::vec3(0, 0, -1));
  EXPECT_EQ(dl.intensity, glm::vec3(4, 2, 1));
  EXPECT_EQ(scene.objects[1].read()->point_light->intensity, glm::vec3(2, 2, 2));
  const auto sl = *scene.objects[2].read()->spot_light;
  EXPECT_EQ(sl.position, glm::vec3(0));
  EXPECT_FLOAT_EQ(sl.outer_angle, 0.5f);
  EXPECT_FLOAT_EQ(sl.inner_angle, 0.0f);
}

TEST(SceneObjectBuild, NamesTransformsAndLookupByName) {
  GltfBuilder b;
  const int x1 = b.node("X"), u1 = b.node(""), x2 = b.node("X");
  const int root = b.node("X", {x1, u1, x2});
  const int u2 = b.node("");
  b.model.nodes[static_cast<std::size_t>(u1)].translation = {1, 2, 3};
  b.model.nodes[static_cast<std::size_t>(u2)].matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  b.scene({root, u2});
  SceneManager manager;
  const Scene scene = Scene::from_gltf(b.model, b.model.scenes[0], manager);

  // Empty names are expected to become Unnamed. The search runs pre-order from the first root
  // only, so it finds u1 at (1, 2, 3) and never u2 under the other root. The lower-case query
  // fails because matching is case-sensitive.
  const auto unnamed = scene.objects[0].read()->find_by_name("Unnamed");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->read()->position, glm::vec3(1, 2, 3)) << "the first Unnamed in pre-order";
  EXPECT_FALSE(scene.objects[0].read()->find_by_name("unnamed"));

  std::vector<Shared<SceneObject>> found;
  // Matches are appended in pre-order: the root, then its first and third children, with the
  // unnamed middle child skipped.
  scene.objects[0].read()->find_all_by_name("X", found);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(found[0].same_as(scene.objects[0]));
  EXPECT_TRUE(found[1].same_as(scene.objects[0].read()->children[0]));
  EXPECT_TRUE(found[2].same_as(scene.objects[0].read()->children[2]));

  // The explicit identity matrix must break down into zero translation, the identity quaternion
  // and unit scale.
  const auto identity = scene.objects[1].read();
  EXPECT_EQ(identity->position, glm::vec3(0));
  EXPECT_EQ(identity->rotation, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(identity->scale, glm::vec3(1));
}

TEST(SceneObjectBuild, MatrixNodeDecomposesIntoTheSameTransform) {
  const glm::mat4 m = glm::translate(glm::mat4(1), {1, -2, 3}) *
                      glm::rotate(glm::mat4(1), 0.7f, glm::normalize(glm::vec3(1, 2, 3))) *
                      glm::scale(glm::mat4(1), {2, 3, 0.5f});
  GltfBuilder b;
  const int n = b.node("M");
  // glm indexes column first, so m[i / 4][i % 4] writes the entries column by column, the order
  // glTF uses for node matrices. Node 0 is n, the only node.
  for (int i = 0; i < 16; ++i) b.model.nodes[0].matrix.push_back(m[i / 4][i % 4]);
  b.scene({n});
  SceneManager manager;
  const Scene scene = Scene::from_gltf(b.model, b.model.scenes[0], manager);
  expect_near(scene.objects[0].read()->global_transform(), m);
}

// One row per case: the test name, the extras JSON or none, the expected pass, and whether the
// unknown-pass warning must be logged.
struct ExtrasCase {
  const char* name;
  std::optional<std::string> extras;
  RenderPass expected;
  bool warns;
};

class RenderPassFromExtras : public ::testing::TestWithParam<ExtrasCase> {};

TEST_P(RenderPassFromExtras, TagsTheObject) {
  const LogCapture log;
  const auto& c = GetParam();
  EXPECT_EQ(render_pass_from_extras(c.extras ? std::optional<std::string_view>(*c.extras) : std::nullopt),
            c.expected);
  EXPECT_EQ(log.contains("Unknown render pass: Sky"), c.warns);
}

// The RenderPass value matches in any case, but the key does not. A missing or malformed extras, a
// non-object, or a non-string value falls back to All with no warning. Only a known key with an
// unknown name gives None and logs.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderPassFromExtras,
    ::testing::Values(ExtrasCase{"no_extras", std::nullopt, RenderPass::All, false},
                      ExtrasCase{"lower_case_pass", R"({"RenderPass": "deferredpbrgeometrypass"})",
                                 RenderPass::DeferredPbrGeometryPass, false},
                      ExtrasCase{"none", R"({"RenderPass": "None"})", RenderPass::None, false},
                      ExtrasCase{"lower_case_key", R"({"renderpass": "None"})", RenderPass::All, false},
                      ExtrasCase{"number", R"({"RenderPass": 3})", RenderPass::All, false},
                      ExtrasCase{"unclosed_object", R"({"RenderPass": "None")", RenderPass::All, false},
                      ExtrasCase{"array", R"(["RenderPass", "None"])", RenderPass::All, false},
                      ExtrasCase{"bare_string", R"("None")", RenderPass::All, false},
                      ExtrasCase{"unknown_pass", R"({"RenderPass": "Sky"})", RenderPass::None, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneObjectBuild, ReadsTheTagFromTheNodeExtras) {
  GltfBuilder b;
  const int n = b.node("Tagged");
  b.model.nodes[0].extras_json_string = R"({"RenderPass":"particlerenderpass"})";
  b.scene({n});
  SceneManager manager;
  const Scene scene = Scene::from_gltf(b.model, b.model.scenes[0], manager);
  EXPECT_EQ(scene.objects[0].read()->render_pass, RenderPass::ParticleRenderPass);
}

// The message of the stop that building the document's first scene raises.
std::string build_stop(const GltfBuilder& b) {
  SceneManager manager;
  return fatal_message([&] { Scene::from_gltf(b.model, b.model.scenes[0], manager); });
}

TEST(SceneObjectBuild, RefusesNodeGraphsThatAreNoTrees) {
  const LogCapture log;
  {
    GltfBuilder b;
    b.node("Loop", {0});
    b.scene({0});
    EXPECT_EQ(build_stop(b), "Node 0 appears twice in the node hierarchy");
  }
  {
    // A chain of shared children would otherwise be built 2^n times.
    GltfBuilder b;
    b.node("Leaf");
    // Each Fork names the node before it twice. Depth first from 39, the walk reaches 0 through
    // the first children, and node 1's second child is 0 again, so node 0 is the first repeat
    // reported.
    for (int i = 1; i < 40; ++i) b.node("Fork", {i - 1, i - 1});
    b.scene({39});
    EXPECT_EQ(build_stop(b), "Node 0 appears twice in the node hierarchy");
  }
  {
    GltfBuilder b;
    b.node("Bottom");
    // In this 5000-link chain rooted at 4999, the node at depth d is 4999 - d. Counting the root
    // as depth 0, node 4743 is at depth 256 and is the first one refused.
    for (int i = 1; i < 5000; ++i) b.node("Link", {i - 1});
    b.scene({4999});
    EXPECT_EQ(build_stop(b), "Node 4743 lies deeper than 256 levels in the node hierarchy");
  }
  {
    GltfBuilder b;
    // Child 7 is named in a document that has only node 0.
    b.node("Root", {7});
    b.scene({0});
    EXPECT_EQ(build_stop(b), "Node 7 does not exist");
  }
  EXPECT_TRUE(log.contains("Node 7 does not exist"));
}

// The parent sits at (10, 0, 0) with scale 2. The child's origin (0, 1, 0) is scaled to (0, 2, 0)
// and lands at (10, 2, 0), and its quarter turn is applied inside the parent's frame: parent T * S
// times child T * R.
TEST(SceneObjectTransform, GlobalTransformIsParentTimesTranslationRotationScale) {
  SceneObject parent_fields;
  parent_fields.name = "Parent";
  parent_fields.position = {10, 0, 0};
  parent_fields.scale = {2, 2, 2};
  auto parent = SceneObject::create(std::move(parent_fields));
  SceneObject child_fields;
  child_fields.name = "Child";
  child_fields.position = {0, 1, 0};
  child_fields.rotation = glm::quat(0.70710677f, 0, 0, 0.70710677f);  // a quarter turn about z
  child_fields.parent = parent.downgrade();
  auto child = SceneObject::create(std::move(child_fields));
  // Both links are set by hand: a weak handle up to the parent and a strong one down in children.
  parent.write()->children.push_back(child);

  const glm::mat4 expected = glm::translate(glm::mat4(1), {10, 0, 0}) * glm::scale(glm::mat4(1), glm::vec3(2)) *
                             glm::translate(glm::mat4(1), {0, 1, 0}) *
                             glm::rotate(glm::mat4(1), glm::radians(90.0f), {0, 0, 1});
  expect_near(child.read()->global_transform(), expected);
}

// The parent's only strong handle ends with the block, so the child's weak handle cannot be
// locked. Exactly one error line is expected, from the scene-object logger.
TEST(SceneObjectTransform, DeadParentIsLoggedAndStops) {
  std::optional<Shared<SceneObject>> child;
  {
    auto parent = SceneObject::create(SceneObject{.name = "Parent"});
    SceneObject fields;
    fields.name = "Orphan";
    fields.parent = parent.downgrade();
    child = SceneObject::create(std::move(fields));
  }
  const LogCapture log;
  EXPECT_EQ(fatal_message([&] { child->read()->global_transform(); }),
            "Parent of Orphan is dead. Cannot get global transform.");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, spdlog::level::err);
  EXPECT_EQ(log.lines()[0].logger, "veltrane::scene::scene_object");
}

// The keys run x from 0 at time 0 to 60 at time 1, so x is 60 times the time. After one step, x
// near 1 shows the clock moved before sampling, since sampling first would give 0. Later steps
// carry the time past max_time, where it holds at 1 and x holds at 60.
TEST(SceneObjectUpdate, AdvancesBeforeSamplingAndHoldsAfterTheLastKey) {
  PositionAnimator animator;
  animator.in_buffer = {0, 1};
  animator.out_buffer = {{0, 0, 0}, {60, 0, 0}};
  animator.max_time = 1;
  const auto shared_animator = Shared<PositionAnimator>::make(animator);
  SceneObject child_fields;
  child_fields.name = "Still";
  child_fields.position = {5, 5, 5};
  auto still = SceneObject::create(std::move(child_fields));
  SceneObject fields;
  fields.position_animator = shared_animator;
  fields.children.push_back(still);
  auto moving = SceneObject::create(std::move(fields));

  moving.write()->update(FIXED_TIME_STEP);
  EXPECT_NEAR(moving.read()->position.x, 1.0f, 1e-4f) << "the value at one step, not at 0";
  for (int i = 0; i < 100; ++i) moving.write()->update(FIXED_TIME_STEP);
  EXPECT_EQ(moving.read()->position, glm::vec3(60, 0, 0));
  EXPECT_FLOAT_EQ(shared_animator.read()->time, 1.0f);
  // The child has no animator and keeps its position.
  EXPECT_EQ(still.read()->position, glm::vec3(5, 5, 5));
}

}  // namespace
}  // namespace veltrane
