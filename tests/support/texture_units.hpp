#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "gl/gl.hpp"

namespace testing {
class TestEventListener;
}

namespace veltrane::testing {

// The program hands out texture units from one counter that only grows
// (NEXT_TEXTURE_UNIT): every texture keeps its unit for life. A test process
// makes far more textures than the context has units, so the tests give back
// the units of the textures they made once those are gone.
//
// While alive, a scope notes every texture made in it (by its context and
// name). When it ends and every one of them has been deleted, the counter goes
// back to where it stood when the scope began; while any of them lives, the
// counter stays, so no unit is ever shared by two live textures. Scopes nest:
// a texture made in an outer scope (by a suite-wide fixture, say) is older
// than an inner scope's beginning, so its unit lies below the inner scope's
// mark and is never given back by it.
class TextureUnitScope {
 public:
  TextureUnitScope();
  ~TextureUnitScope();
  TextureUnitScope(const TextureUnitScope&) = delete;
  TextureUnitScope& operator=(const TextureUnitScope&) = delete;

  // Textures made in the scope that are still alive.
  std::size_t live_textures() const { return made_.size(); }

 private:
  friend void textures_made(const void*, const GLuint*, GLsizei);
  friend void textures_deleted(const void*, const GLuint*, GLsizei);

  std::uint64_t mark_;
  // A multiset: should a name be made again under a key that is still here
  // (a window's address taken by a new window while textures of the old one
  // were never deleted), one deletion leaves the other standing.
  std::multiset<std::pair<const void*, GLuint>> made_;
  TextureUnitScope* outer_;
};

// Fed by the test build's GL hooks: glGenTextures and glCreateTextures made
// these names in `context`, glDeleteTextures deleted these.
void textures_made(const void* context, const GLuint* names, GLsizei count);
void textures_deleted(const void* context, const GLuint* names, GLsizei count);

// A listener that opens a scope for every iteration of the test program,
// every test suite and every test, and ends it when they end: the units of a
// test's textures come back after the test, a suite-wide fixture's after its
// suite. The test programs' main() appends it.
::testing::TestEventListener* texture_units_given_back();

}  // namespace veltrane::testing
