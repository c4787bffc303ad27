# GLSL sources live as .glsl files beside the code that owns them. Each one is
# turned into a header `glsl/<stem>.hpp` holding `veltrane::glsl::<stem>`, a
# string_view of its text (stem: the file name with dots made underscores, the
# trailing "_glsl" dropped: ssao_occlusion.frag.glsl -> ssao_occlusion_frag).
set(VELTRANE_GLSL_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_glsl_file.cmake)

function(veltrane_embed_glsl target)
  set(out_dir ${CMAKE_BINARY_DIR}/generated)
  set(headers)
  foreach(src IN LISTS ARGN)
    get_filename_component(name ${src} NAME)
    string(REGEX REPLACE "\\.glsl$" "" stem ${name})
    string(REPLACE "." "_" stem ${stem})
    set(header ${out_dir}/glsl/${stem}.hpp)
    add_custom_command(
      OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${src} -DOUTPUT=${header} -DNAME=${stem}
              -P ${VELTRANE_GLSL_SCRIPT}
      DEPENDS ${src} ${VELTRANE_GLSL_SCRIPT}
      COMMENT "Embedding ${name}"
      VERBATIM)
    list(APPEND headers ${header})
  endforeach()
  add_custom_target(${target}_glsl DEPENDS ${headers})
  add_dependencies(${target} ${target}_glsl)
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
