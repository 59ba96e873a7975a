# velk_add_resource(TARGET TYPE ID FILE): compiles FILE into TARGET as its resource (TYPE, ID),
# read back with FindModuleResource (platform/Resource.h). FILE may be made by another rule.
# The bytes go into a generated source file rather than an assembler .incbin, so that a compiler
# cache sees them change.
function(velk_add_resource target type id file)
  if(NOT type MATCHES "^[A-Z][A-Z0-9_]*$" OR NOT id MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "velk_add_resource(${target}): the type must be an upper-case name and the id a positive number")
  endif()
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResource.cmake)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${type}_${id}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DTYPE=${type} -DID=${id} -P ${script}
    DEPENDS ${file} ${script}
    COMMENT "Embedding ${file} as resource ${type} ${id} of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
