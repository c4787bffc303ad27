# Settings for Mesa's software OpenGL 4.6 (llvmpipe); sourced by the scripts.
export MESA_GL_VERSION_OVERRIDE=4.6
export MESA_GLSL_VERSION_OVERRIDE=460
# llvmpipe returns its per-frame memory to the OS and faults it in again
# without a large top pad.
export MALLOC_TOP_PAD_=268435456
