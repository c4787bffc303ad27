/*
 * Notes texture names as GL makes and deletes them, and moves the shared unit counter back when a
 * scope ends with none of its names left. Open scopes form a chain through `innermost` and each
 * scope's `outer_`; every made or deleted name is reported to all of them. The listener opens a
 * scope when an iteration, suite or test starts and closes the newest when one ends, so scopes
 * close in the reverse order of opening.
 */
#include "support/texture_units.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "buffer/texture.hpp"

namespace veltrane::testing {

namespace {

// The innermost open scope; each links to the one it is nested in.
TextureUnitScope* innermost = nullptr;

}  // namespace

// The scope becomes the head of the chain, and `outer_` keeps the previous head so it can be
// restored.
TextureUnitScope::TextureUnitScope() : mark_(NEXT_TEXTURE_UNIT.load()), outer_(innermost) {
  innermost = this;
}

TextureUnitScope::~TextureUnitScope() {
  // Walks the links to the pointer that names this scope, so it is unlinked wherever it sits in
  // the chain; it must still be linked.
  TextureUnitScope** link = &innermost;
  while (*link != this) link = &(*link)->outer_;
  *link = outer_;
  // Rewinds only if every noted name was deleted: mark 5, two textures made (counter 7), both
  // deleted, counter back to 5; one still alive, counter stays at 7.
  if (made_.empty()) NEXT_TEXTURE_UNIT.store(mark_);
}

void textures_made(const void* context, const GLuint* names, GLsizei count) {
  // Each open scope notes the name, so an outer scope also holds the names made while inner scopes
  // were open; zero names are skipped.
  for (TextureUnitScope* scope = innermost; scope != nullptr; scope = scope->outer_)
    for (GLsizei i = 0; i < count; ++i)
      if (names[i] != 0) scope->made_.emplace(context, names[i]);
}

void textures_deleted(const void* context, const GLuint* names, GLsizei count) {
  for (TextureUnitScope* scope = innermost; scope != nullptr; scope = scope->outer_)
    for (GLsizei i = 0; i < count; ++i) {
      // Erasing by iterator removes a single entry, so a name noted twice needs two deletions;
      // names made before the scope opened are not found and are ignored.
      const auto made = scope->made_.find({context, names[i]});
      if (made != scope->made_.end()) scope->made_.erase(made);
    }
}

namespace {

class GivenBack final : public ::testing::EmptyTestEventListener {
 public:
  // Closes any scopes still open, newest first.
  ~GivenBack() override {
    while (!scopes_.empty()) close();
  }

 private:
  void OnTestIterationStart(const ::testing::UnitTest&, int) override { open(); }
  void OnTestSuiteStart(const ::testing::TestSuite&) override { open(); }
  void OnTestStart(const ::testing::TestInfo&) override { open(); }
  // The fixture is destroyed by the time a test ends, and with it the
  // textures its members held.
  void OnTestEnd(const ::testing::TestInfo&) override { close(); }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { close(); }
  void OnTestIterationEnd(const ::testing::UnitTest&, int) override { close(); }

  // The newest scope is always at the back, which is the one close() destroys.
  void open() { scopes_.push_back(std::make_unique<TextureUnitScope>()); }
  void close() { scopes_.pop_back(); }

  std::vector<std::unique_ptr<TextureUnitScope>> scopes_;
};

}  // namespace

::testing::TestEventListener* texture_units_given_back() { return new GivenBack; }

}  // namespace veltrane::testing
