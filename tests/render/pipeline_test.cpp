/*
 * Checks RenderPipeline's scheduling with stub passes and actions that write what they do into a
 * shared journal. Steps are registered with add_pass for a new own frame buffer, add_default_pass
 * for the window's frame buffer, add_pass_with_frame_buffer for a buffer already returned, or
 * register_step for an action. prepare resizes and attaches each step in registration order and
 * checks own frame buffers for completeness. draw clears the window and the own buffers before any
 * pass draws, resize reaches every pass, and destruction deletes passes, frame buffers and meshes
 * in a fixed order. GL calls and log lines are observed through recorders and captures.
 */
#include "render/pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/fatal.hpp"
#include "render/stub_pass.hpp"
#include "scene/scene_manager.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"
#include "support/test_scene.hpp"

namespace veltrane::testing {
namespace {

// A double, like the arguments the GL call recorder keeps, so it compares with them directly.
constexpr double CLEAR_ALL = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

class PipelineTest : public GlTest {
 protected:
  // Every stub writes into the fixture's one journal, so the order across steps can be read from
  // it.
  std::unique_ptr<StubPass> stub(std::string name, RenderPass kind = RenderPass::ForwardPass) {
    return std::make_unique<StubPass>(std::move(name), journal, kind);
  }
  std::unique_ptr<StubPass> colour_stub(std::string name) {
    auto pass = stub(std::move(name));
    // One colour attachment lets an own frame buffer pass the completeness check in prepare; a
    // stub with none fails it.
    pass->with(Attachment::Color(0));
    return pass;
  }
  std::vector<std::string> events(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& event : *journal)
      if (event.starts_with(prefix)) out.push_back(event);
    return out;
  }

  // Holds a scene at the current index, which draw needs; a manager with no scenes makes draw
  // stop.
  Shared<SceneManager> manager = scene_manager_with_empty_scene();
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(PipelineTest, DrawsTheStepsInRegistrationOrder) {
  RenderPipeline pipeline(manager);
  auto own = pipeline.add_pass(colour_stub("a"));
  pipeline.add_default_pass(stub("b"));
  auto again = pipeline.add_pass_with_frame_buffer(stub("c"), own);
  pipeline.register_step(PipelineStep{PipelineStep::Action{std::make_unique<StubAction>("d", journal)}});
  pipeline.add_default_pass(stub("e"));
  // Passing the frame buffer returned for a back in gives the same one, so a and c share it.
  EXPECT_TRUE(again.same_as(own));
  ASSERT_TRUE(pipeline.prepare(8, 8));

  // Clearing drops the resize and attach entries written by prepare.
  journal->clear();
  pipeline.draw({}, {});
  pipeline.draw({}, {});
  // b and e are two default steps, so they attach again before every draw; those entries are
  // removed, leaving only draws and runs.
  std::erase_if(*journal, [](const std::string& e) { return e.starts_with("attach"); });
  const Journal once{"draw a", "draw b", "draw c", "run d", "draw e"};
  Journal twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(*journal, twice);
}

TEST_F(PipelineTest, PrepareLogsEveryStep) {
  RenderPipeline pipeline(manager);
  LogCapture capture;
  pipeline.add_pass(colour_stub("own"));
  pipeline.register_step(PipelineStep{PipelineStep::Action{std::make_unique<StubAction>("act", journal)}});
  pipeline.add_default_pass(stub("window"));
  ASSERT_TRUE(pipeline.prepare(1920, 1080));
  // Registration is logged as each step is added, before prepare; an action logs only its
  // preparing and prepared lines, with no resize or attach.
  EXPECT_EQ(capture.messages(), (std::vector<std::string>{
                                    "Registered own pass",
                                    "Registered act action",
                                    "Registered window pass",
                                    "Preparing rendering pipeline",
                                    "Preparing own pass",
                                    "Resizing own pass to 1920x1080",
                                    "Attaching own pass to own frame buffer",
                                    "Prepared own pass",
                                    "Preparing act action",
                                    "Prepared act action",
                                    "Preparing window pass",
                                    "Resizing window pass to 1920x1080",
                                    "Attaching window pass to default frame buffer",
                                    "Prepared window pass",
                                }));
  for (const auto& line : capture.lines()) EXPECT_EQ(line.logger, "veltrane::render::pipeline");
}

// Passes on the default frame buffer attach again before every draw as soon
// as there are two such steps, whether or not they share one frame buffer.
struct ReattachCase {
  const char* label;
  // How many steps are added on the window's frame buffer after the one own step.
  int default_steps;
  // When true, each default step after the first reuses the frame buffer the first returned;
  // otherwise each calls add_default_pass.
  bool share_one_frame_buffer;
  // Whether the default steps are expected to attach again every frame.
  bool reattach;
};
void PrintTo(const ReattachCase& c, std::ostream* os) { *os << c.label; }

class PipelineReattach : public PipelineTest, public ::testing::WithParamInterface<ReattachCase> {};

TEST_P(PipelineReattach, DefaultStepsReattachOnlyWhenThereAreTwoOrMore) {
  const auto& param = GetParam();
  RenderPipeline pipeline(manager);
  pipeline.add_pass(colour_stub("own"));
  // Ends up holding the last frame buffer add_default_pass returned, whose records are counted
  // below.
  std::optional<Shared<FrameBuffer>> shared;
  for (int i = 0; i < param.default_steps; ++i) {
    auto pass = colour_stub(fmt::format("default{}", i));
    if (param.share_one_frame_buffer && shared)
      pipeline.add_pass_with_frame_buffer(std::move(pass), *shared);
    else
      shared = pipeline.add_default_pass(std::move(pass));
  }
  ASSERT_TRUE(pipeline.prepare(4, 4));
  // Counted after prepare so the frames below can show that attaching again adds no records.
  const auto records_after_prepare = shared->read()->attachments().size();

  journal->clear();
  constexpr int FRAMES = 5;
  for (int frame = 0; frame < FRAMES; ++frame) pipeline.draw({}, {});

  // With reattach each default step attaches once per draw: seven steps over five frames give 35
  // attach entries; without it, none.
  const std::size_t per_frame = param.reattach ? static_cast<std::size_t>(param.default_steps) : 0;
  EXPECT_EQ(events("attach").size(), per_frame * FRAMES);
  // The own step is attached in prepare only, never on draw.
  EXPECT_TRUE(std::ranges::none_of(events("attach"), [](auto& e) { return e.starts_with("attach own"); }));
  EXPECT_EQ(shared->read()->attachments().size(), records_after_prepare);
  for (const auto& step : pipeline.steps()) {
    const auto& pass = std::get<PipelineStep::Pass>(step.step);
    // Only passes on handle 0, the window's frame buffer, carry the flag, and only in the cases
    // that reattach.
    EXPECT_EQ(pass.reattach, param.reattach && pass.frame_buffer.read()->handle() == 0);
  }
}

// one keeps its attachment from prepare; two and seven reattach; two_sharing_one shows that
// sharing a single frame buffer changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, PipelineReattach,
                         ::testing::Values(ReattachCase{"one", 1, false, false},
                                           ReattachCase{"two", 2, false, true},
                                           ReattachCase{"seven", 7, false, true},
                                           ReattachCase{"two_sharing_one", 2, true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PipelineTest, AttachmentRecordsStayAsPreparedOverManyFrames) {
  RenderPipeline pipeline(manager);
  auto own = stub("own");
  own->with(Attachment::Color(0)).with(Attachment::Color(1)).with(Attachment::Depth);
  auto own_buffer = pipeline.add_pass(std::move(own));
  auto first = stub("first");
  first->with(Attachment::Color(0)).with(Attachment::Depth);
  auto window = pipeline.add_default_pass(std::move(first));
  // second adds Color(0) to the window's frame buffer, which first already attached, and the count
  // stays at two records.
  pipeline.add_pass_with_frame_buffer(colour_stub("second"), window);
  ASSERT_TRUE(pipeline.prepare(4, 4));
  EXPECT_EQ(own_buffer.read()->attachments().size(), 3u);
  EXPECT_EQ(window.read()->attachments().size(), 2u);
  // The two default steps reattach on each of the 50 frames without adding records.
  for (int frame = 0; frame < 50; ++frame) pipeline.draw({}, {});
  EXPECT_EQ(own_buffer.read()->attachments().size(), 3u);
  EXPECT_EQ(window.read()->attachments().size(), 2u);
}

TEST_F(PipelineTest, IncompleteOwnFrameBufferStopsPrepareWithItsStatus) {
  RenderPipeline pipeline(manager);
  // first passes the completeness check; its handle is read for the journal entries below.
  const GLuint first_handle = pipeline.add_pass(colour_stub("first")).read()->handle();
  // A stub with no attachment leaves its own frame buffer incomplete.
  auto empty = pipeline.add_pass(stub("empty"));
  pipeline.add_pass(colour_stub("later"));
  const auto result = pipeline.prepare(4, 4);
  ASSERT_FALSE(result);
  // The report names the pass, the frame buffer handle and the GL status text.
  EXPECT_EQ(result.error().report(),
            fmt::format("frame buffer of empty pass (handle = {}) is incomplete (The framebuffer does "
                        "not have at least one image attached to it.)",
                        empty.read()->handle()));
  // first and empty are both resized and attached before the check on empty fails; later is never
  // reached.
  EXPECT_EQ(*journal, (Journal{"resize first 4x4", fmt::format("attach first {}", first_handle),
                               "resize empty 4x4", fmt::format("attach empty {}", empty.read()->handle())}));
  EXPECT_TRUE(events("resize later").empty());
  EXPECT_TRUE(events("attach later").empty());
  // The frame buffer is released: it can be taken for change again.
  EXPECT_NO_THROW(empty.write());
}

TEST_F(PipelineTest, DefaultFrameBufferStepsAreNeverTestedForCompleteness) {
  RenderPipeline pipeline(manager);
  // No attachment, yet prepare succeeds: the window's frame buffer is not checked and gets no draw
  // buffer list.
  pipeline.add_default_pass(stub("nothing attached"));
  GlCallRecorder recorder;
  EXPECT_TRUE(pipeline.prepare(4, 4));
  EXPECT_TRUE(recorder.named("glCheckNamedFramebufferStatus").empty());
  EXPECT_TRUE(recorder.named("glNamedFramebufferDrawBuffers").empty());
}

TEST_F(PipelineTest, WithoutStepsDrawOnlyClearsTheWindow) {
  RenderPipeline pipeline(manager);
  ASSERT_TRUE(pipeline.prepare(4, 4));
  GlCallRecorder recorder;
  pipeline.draw({}, {});
  // With no steps, draw still binds the window's frame buffer and clears all three buffers.
  ASSERT_EQ(recorder.names(), (std::vector<std::string>{"glBindFramebuffer", "glClear"}));
  EXPECT_EQ(recorder.calls()[0].args, (std::vector<double>{GL_FRAMEBUFFER, 0}));
  EXPECT_EQ(recorder.calls()[1].args, (std::vector<double>{CLEAR_ALL}));
}

// The clear of an own frame buffer covers exactly the points it has records of.
struct ClearCase {
  const char* label;
  // The attachments the single pass declares on its own frame buffer.
  std::vector<Attachment> attachments;
  std::optional<double> mask;  // none: the frame buffer is only bound
};
void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.label; }

class PipelineClear : public PipelineTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(PipelineClear, OwnFrameBufferIsClearedByItsRecords) {
  RenderPipeline pipeline(manager);
  auto pass = stub("own");
  for (const auto& attachment : GetParam().attachments) pass->with(attachment);
  auto frame_buffer = pipeline.add_pass(std::move(pass));
  // Not prepared: an empty own frame buffer would fail prepare. Attach by hand.
  {
    // The guard is released at the end of this scope, before draw takes the frame buffer for
    // change.
    auto guard = frame_buffer.write();
    std::get<PipelineStep::Pass>(pipeline.steps()[0].step).pass->resize(4, 4);
    std::get<PipelineStep::Pass>(pipeline.steps()[0].step).pass->attach(*guard);
  }
  GlCallRecorder recorder;
  pipeline.draw({}, {});
  std::vector<double> masks;
  for (const auto& call : recorder.named("glClear")) masks.push_back(call.args[0]);
  // The first clear is the window's, with CLEAR_ALL; the own buffer's mask, if any, follows.
  std::vector<double> expected{CLEAR_ALL};
  if (GetParam().mask) expected.push_back(*GetParam().mask);
  EXPECT_EQ(masks, expected);
}

// In colours_and_depth, colour attachments 0 and 3 still give a single colour bit, so the mask is
// colour plus depth.
INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineClear,
    ::testing::Values(ClearCase{"nothing", {}, std::nullopt},
                      ClearCase{"colour", {Attachment::Color(0)}, GL_COLOR_BUFFER_BIT},
                      ClearCase{"depth", {Attachment::Depth}, GL_DEPTH_BUFFER_BIT},
                      ClearCase{"colours_and_depth",
                                {Attachment::Color(0), Attachment::Color(3), Attachment::Depth},
                                GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PipelineTest, SharedOwnFrameBufferIsClearedOncePerStepBeforeAnyDraw) {
  RenderPipeline pipeline(manager);
  auto first = stub("first");
  first->with(Attachment::Color(0)).with(Attachment::Depth);
  // glFlush marks each draw among the recorded calls.
  first->on_draw([](const DrawContext&) { glFlush(); });
  auto own = pipeline.add_pass(std::move(first));
  auto second = stub("second");
  second->on_draw([](const DrawContext&) { glFlush(); });
  pipeline.add_pass_with_frame_buffer(std::move(second), own);
  pipeline.add_default_pass(stub("window"));
  ASSERT_TRUE(pipeline.prepare(4, 4));

  GlCallRecorder recorder;
  pipeline.draw({}, {});
  std::vector<std::string> sequence;
  for (const auto& call : recorder.calls())
    if (call.name == "glClear")
      sequence.push_back(fmt::format("clear {:#x}", static_cast<unsigned>(call.args[0])));
    else if (call.name == "glFlush")
      sequence.push_back("draw");
  // The window clear with CLEAR_ALL comes first, then the colour-and-depth clear of the shared own
  // buffer once for each of its two steps, and only then the two draws.
  EXPECT_EQ(sequence, (std::vector<std::string>{"clear 0x4500", "clear 0x4100", "clear 0x4100", "draw",
                                                "draw"}));
}

TEST_F(PipelineTest, PassDrawsWithItsFrameBufferAndTheSceneManagerTakenForChange) {
  RenderPipeline pipeline(manager);
  const Scene* current = &manager.read()->scenes[0];
  auto pass = stub("probe", RenderPass::SsaoBlurPass);
  pass->with(Attachment::Color(0));
  std::optional<Shared<FrameBuffer>> own;
  GLuint own_handle = 0;
  int draws = 0;
  // The checks run inside the draw, while the pipeline holds both the frame buffer and the scene
  // manager for change, so reading either stops.
  pass->on_draw([&](const DrawContext& context) {
    ++draws;
    EXPECT_THROW(own->read(), FatalStop);
    EXPECT_THROW(manager.read(), FatalStop);
    // The context's scene is the manager's scene 0 itself, not a copy.
    EXPECT_EQ(&context.scene, current);
    EXPECT_EQ(context.kind, RenderPass::SsaoBlurPass);
    EXPECT_EQ(context.elapsed, (Duration{33, 5}));
    EXPECT_EQ(context.frame_time, (Duration{0, 16'666'666}));
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(own_handle));
  });
  own = pipeline.add_pass(std::move(pass));
  own_handle = own->read()->handle();
  ASSERT_TRUE(pipeline.prepare(4, 4));
  pipeline.draw(Duration{33, 5}, Duration{0, 16'666'666});
  EXPECT_EQ(draws, 1);
  // After the draw both guards are released and can be taken for change again.
  EXPECT_NO_THROW(own->write());
  EXPECT_NO_THROW(manager.write());
}

TEST_F(PipelineTest, EachPassDrawIsLoggedAtTrace) {
  RenderPipeline pipeline(manager);
  pipeline.add_pass(colour_stub("own"));
  pipeline.register_step(PipelineStep{PipelineStep::Action{std::make_unique<StubAction>("act", journal)}});
  pipeline.add_default_pass(stub("window"));
  ASSERT_TRUE(pipeline.prepare(4, 4));
  LogCapture capture;
  pipeline.draw({}, {});
  // At the default level the per-draw lines are not logged.
  EXPECT_TRUE(capture.lines().empty());
  {
    // Trace is enabled for the pipeline's logger only, and only inside this scope.
    const testing::LogLevel traced({"veltrane::render::pipeline"}, spdlog::level::trace);
    pipeline.draw({}, {});
  }
  // Only the two passes log a draw line; the action between them does not.
  EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Drawing own pass", "Drawing window pass"}));
}

TEST_F(PipelineTest, NoSceneAtTheCurrentIndexIsAFatalStop) {
  auto empty = Shared<SceneManager>::make();
  RenderPipeline pipeline(empty);
  pipeline.add_default_pass(stub("window"));
  // prepare succeeds without a scene; only draw needs one.
  ASSERT_TRUE(pipeline.prepare(4, 4));
  EXPECT_THROW(pipeline.draw({}, {}), FatalStop);
}

TEST_F(PipelineTest, ResizeResizesEveryPassInOrderAndBindsNothing) {
  RenderPipeline pipeline(manager);
  pipeline.add_pass(colour_stub("a"));
  pipeline.register_step(PipelineStep{PipelineStep::Action{std::make_unique<StubAction>("act", journal)}});
  pipeline.add_default_pass(colour_stub("b"));
  ASSERT_TRUE(pipeline.prepare(4, 4));
  journal->clear();
  LogCapture capture;
  GlCallRecorder recorder;
  // Called twice with the same size: each call still resizes every pass, so a repeat is not
  // skipped.
  pipeline.resize(8, 6);
  pipeline.resize(8, 6);
  // The action between a and b is not resized.
  EXPECT_EQ(*journal, (Journal{"resize a 8x6", "resize b 8x6", "resize a 8x6", "resize b 8x6"}));
  EXPECT_EQ(capture.messages(),
            (std::vector<std::string>{"Resizing rendering buffers", "Resizing rendering buffers"}));
  // Resize neither binds a frame buffer nor checks completeness.
  EXPECT_TRUE(recorder.named("glBindFramebuffer").empty());
  EXPECT_TRUE(recorder.named("glCheckNamedFramebufferStatus").empty());
}

TEST_F(PipelineTest, ReleasesStepsInOrderEachPassBeforeItsFrameBufferThenTheMeshes) {
  GlCallRecorder recorder;
  // Held in an optional so the pipeline can be destroyed while the recorder is still recording.
  std::optional<RenderPipeline> pipeline(std::in_place, manager);
  std::vector<GLuint> handles;
  for (const char* name : {"first", "second"}) {
    auto pass = colour_stub(name);
    // glFlush marks the pass's release among the recorded calls.
    pass->on_release([] { glFlush(); });
    handles.push_back(pipeline->add_pass(std::move(pass)).read()->handle());
  }
  ASSERT_TRUE(pipeline->prepare(4, 4));
  // Calls made by prepare are dropped so only those of the destruction remain.
  recorder.clear();
  pipeline.reset();

  std::vector<std::string> sequence;
  for (const auto& call : recorder.calls())
    if (call.name == "glFlush")
      sequence.push_back("pass");
    else if (call.name == "glDeleteFramebuffers")
      sequence.push_back("frame buffer");
    else if (call.name == "glDeleteVertexArrays")
      sequence.push_back("mesh");
  // Steps go in registration order, each pass before its frame buffer, and two vertex array
  // deletions, the meshes, come last.
  EXPECT_EQ(sequence, (std::vector<std::string>{"pass", "frame buffer", "pass", "frame buffer", "mesh",
                                                "mesh"}));
  for (const GLuint handle : handles) EXPECT_FALSE(glIsFramebuffer(handle));
}

}  // namespace
}  // namespace veltrane::testing
