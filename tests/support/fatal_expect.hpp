#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/fatal.hpp"

namespace veltrane::testing {

// The message of the fatal stop that body raises; a test failure and "" when
// it raises none.
template <class Body>
std::string fatal_message(Body&& body) {
  try {
    body();
  } catch (const FatalStop& stop) {
    return stop.message().value_or("");
  }
  ADD_FAILURE() << "no fatal stop";
  return "";
}

}  // namespace veltrane::testing
