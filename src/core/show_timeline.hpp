#pragma once

namespace veltrane {

// The moments of the show, in seconds since the frame loop started. The
// program's effects switch at them (the plume's emission, collisions and
// billboard size, the SSAO radius), and the scene generator times the
// rocket's flight, its plume and the camera to the same moments.
inline constexpr float IGNITION_TIME = 8.0f;          // the main burn's plume emits after this
inline constexpr float CUTOFF_TIME = 33.0f;           // ... up to this; the SSAO closes in from here
inline constexpr float LANDING_BURN_TIME = 48.0f;     // the landing burn's plume emits from this
inline constexpr float COLLISIONS_TIME = 50.0f;       // its particles collide after this
inline constexpr float LATE_BILLBOARD_TIME = 55.0f;   // and are drawn small after this
inline constexpr float TOUCHDOWN_TIME = 57.0f;        // it emits until this

// The length of the show: its animations end here and the show holds its
// last state from then on. scripts/show-length.sh reads the number from this
// line for the scripts that play the whole show, so it stays a whole number
// of seconds written as such.
inline constexpr float SHOW_END_TIME = 65.0f;

}  // namespace veltrane
