# Settings for Mesa's software OpenGL 4.6 (llvmpipe); sourced by the scripts.
export MESA_GL_VERSION_OVERRIDE=4.6
export MESA_GLSL_VERSION_OVERRIDE=460
# llvmpipe returns its per-frame memory to the OS and faults it in again
# without a large top pad.
export MALLOC_TOP_PAD_=268435456
# Memory that is touched for the first time is slow to fault in on a virtual
# machine; the particle buffers and textures alone are about 1 GiB. Huge pages
# for malloc's large blocks (llvmpipe's buffers and textures) cut the faults
# by a factor of 512.
export GLIBC_TUNABLES=glibc.malloc.hugetlb=1
