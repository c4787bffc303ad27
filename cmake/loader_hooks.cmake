# The GL loader (src/gl/loader.cpp) calls veltrane::gl::on_entry_points_loaded,
# which each executable supplies: the shipped program drops glad's per-call
# checks, the tests keep them and record calls, the broken-shader demo swaps a
# shader. Each hook is an object library, whose object every executable that
# names it links whole. Left to a static library, the hook would be linked
# only when some other symbol of its object happened to be needed, which
# depends on what the build type inlines, and a linker could take the hook of
# whichever archive it scanned first.
#
#   veltrane_loader_hook(<name> <source>...)      defines a hook
#   veltrane_link_loader_hook(<executable> <name>) links one into an executable
#
# Once the whole tree is read, every executable that links veltrane_lib must
# link exactly one hook, directly, and nothing else may link or compile one.

function(veltrane_loader_hook name)
  add_library(${name} OBJECT ${ARGN})
  target_link_libraries(${name} PUBLIC veltrane_lib)
  target_compile_options(${name} PRIVATE ${VELTRANE_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY VELTRANE_LOADER_HOOKS ${name})
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY VELTRANE_LOADER_HOOK_SOURCES ${path})
  endforeach()
endfunction()

function(veltrane_link_loader_hook executable hook)
  target_link_libraries(${executable} PRIVATE ${hook})
endfunction()

# The targets that a link list names; "$<LINK_ONLY:x>", which CMake writes
# for what a static library links privately, names x.
function(_veltrane_linked_targets target property out)
  get_target_property(items ${target} ${property})
  set(targets "")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(TARGET "${item}")
      get_target_property(aliased "${item}" ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      list(APPEND targets ${item})
    endif()
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every target that `target` links, directly or through the libraries it links.
function(_veltrane_link_closure target out)
  _veltrane_linked_targets(${target} LINK_LIBRARIES pending)
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(NOT item IN_LIST seen)
      list(APPEND seen ${item})
      _veltrane_linked_targets(${item} INTERFACE_LINK_LIBRARIES next)
      list(APPEND pending ${next})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_veltrane_targets_of_directory dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _veltrane_targets_of_directory(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(veltrane_check_loader_hooks)
  get_property(hooks GLOBAL PROPERTY VELTRANE_LOADER_HOOKS)
  get_property(hook_sources GLOBAL PROPERTY VELTRANE_LOADER_HOOK_SOURCES)
  list(JOIN hooks ", " hooks_text)
  _veltrane_targets_of_directory(${CMAKE_SOURCE_DIR} targets)
  set(faults "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    # A hook's source compiled into another target would define the hook
    # beside the one the executable names.
    if(NOT target IN_LIST hooks)
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        if(path IN_LIST hook_sources)
          list(APPEND faults "${target} compiles ${path}, a loader hook's source: link the hook with veltrane_link_loader_hook")
        endif()
      endforeach()
    endif()
    _veltrane_linked_targets(${target} LINK_LIBRARIES direct_targets)
    set(named "")
    foreach(item IN LISTS direct_targets)
      if(item IN_LIST hooks)
        list(APPEND named ${item})
      endif()
    endforeach()
    list(JOIN named ", " named_text)
    # Only an executable names a hook: one that a library passed on would be
    # the library's choice, and another executable's second hook.
    if(NOT type STREQUAL "EXECUTABLE")
      if(named)
        list(APPEND faults "${target} (${type}) links the loader hook ${named_text}: only an executable links one")
      endif()
      continue()
    endif()
    _veltrane_link_closure(${target} closure)
    list(LENGTH named count)
    if(count GREATER 1)
      list(APPEND faults "${target} links ${count} loader hooks (${named_text}): an executable links exactly one")
    elseif(count EQUAL 0 AND "veltrane_lib" IN_LIST closure)
      list(APPEND faults "${target} links veltrane_lib but no loader hook: add veltrane_link_loader_hook(${target} <hook>), <hook> one of ${hooks_text}")
    endif()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " faults_text)
    message(FATAL_ERROR "Loader hooks (cmake/loader_hooks.cmake):\n  ${faults_text}")
  endif()
endfunction()
