# Every dependency is a Debian package (see scripts/install-deps.sh).
find_package(glfw3 3.3 REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(TinyGLTF REQUIRED)
find_package(TBB REQUIRED)
find_package(OpenGL REQUIRED)
# The build-time scripts (cmake/, tests/support/) use only Python's standard
# library: any interpreter does.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_library(STB_LIBRARY stb REQUIRED)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(stb_image INTERFACE)
target_include_directories(stb_image INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(stb_image INTERFACE ${STB_LIBRARY})
