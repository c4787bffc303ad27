# Stops the configure, with one message, when the compiler and its standard
# library cannot build the tree: otherwise every file that includes
# core/error.hpp fails on its own. Debian 12's default clang (14) has
# libstdc++ 12's <expected>, but that header offers std::expected only to
# compilers with C++20 concepts in full; g++ before 12 has no <expected>.
include(CheckCXXSourceCompiles)

set(lacking "")
if(NOT "cxx_std_23" IN_LIST CMAKE_CXX_COMPILE_FEATURES)
  set(lacking "C++23")
else()
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include <expected>
    #include <string>
    std::expected<int, std::string> half(int value) {
      if (value % 2 != 0) return std::unexpected(std::string("odd"));
      return value / 2;
    }
    int main() { return half(4).value_or(0) == 2 ? 0 : 1; }
  ]] VELTRANE_CXX_HAS_EXPECTED)
  if(NOT VELTRANE_CXX_HAS_EXPECTED)
    set(lacking "C++23's std::expected (<expected>), which the whole program's error handling uses (src/core/error.hpp)")
  endif()
endif()
if(lacking)
  # Checked again at the next configure, with whatever flags it is given.
  unset(VELTRANE_CXX_HAS_EXPECTED CACHE)
  message(FATAL_ERROR
    "The C++ compiler ${CMAKE_CXX_COMPILER} (${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}) "
    "with its standard library lacks ${lacking}, so it cannot build Veltrane. "
    "The tree builds with g++ 12 (Debian's g++) and with clang 19 (Debian's clang-19), "
    "both with libstdc++ 12. "
    "Choose the compiler when configuring a new build folder, for example "
    "`CC=clang-19 CXX=clang++-19 scripts/build.sh build-clang` "
    "(a build folder keeps the compiler it was first configured with).")
endif()
