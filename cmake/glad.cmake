# The OpenGL 4.6 core loader is generated at build time by glad 2. The debug
# variant wraps every entry point with pre/post callbacks: the shipped program
# uninstalls them right after loading, the test build uses them to record calls
# and to check glGetError after each one.
find_program(GLAD_EXECUTABLE glad REQUIRED)
set(GLAD_OUT ${CMAKE_BINARY_DIR}/glad)
add_custom_command(
  OUTPUT ${GLAD_OUT}/src/gl.c ${GLAD_OUT}/include/glad/gl.h
  COMMAND ${GLAD_EXECUTABLE} --api gl:core=4.6 --extensions= --out-path ${GLAD_OUT}
          --reproducible --quiet c --debug
  COMMENT "Generating the OpenGL 4.6 core loader"
  VERBATIM)
add_library(glad STATIC ${GLAD_OUT}/src/gl.c)
target_include_directories(glad SYSTEM PUBLIC ${GLAD_OUT}/include)
set_target_properties(glad PROPERTIES POSITION_INDEPENDENT_CODE ON)
