#pragma once

namespace veltrane::tools {

// Loads OpenGL entry points that draw nothing but read every byte they are
// handed (buffer and texture data), so that a range the loader gets wrong
// faults here, under the sanitizers, without a driver or an X server. Object
// names count up from 1, compile and link report success, every query not
// listed answers 0.
void load_stub_gl();

}  // namespace veltrane::tools
