# Message catalogs are compressed at build time and compiled into the two
# libraries as byte arrays (no file access at run time).

if(CMAKE_CROSSCOMPILING)
  # The packer runs here, so a cross build takes the one of a native build
  # (`make windows` builds it first).
  if(NOT OFFERKEEP_EMBED_CATALOGS)
    message(FATAL_ERROR "a cross build needs -DOFFERKEEP_EMBED_CATALOGS=<native build>/build_tools/embed_catalogs")
  endif()
  add_executable(embed_catalogs IMPORTED)
  set_target_properties(embed_catalogs PROPERTIES IMPORTED_LOCATION ${OFFERKEEP_EMBED_CATALOGS})
else()
  add_executable(embed_catalogs ${CMAKE_SOURCE_DIR}/cmake/embed_catalogs.cpp)
  target_link_libraries(embed_catalogs PRIVATE ZLIB::ZLIB nlohmann_json::nlohmann_json)
  if(OFFERKEEP_LIBCXX)
    target_link_libraries(embed_catalogs PRIVATE offerkeep_libcxx)
  endif()
  set_target_properties(embed_catalogs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/build_tools)
endif()

set(OFFERKEEP_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${OFFERKEEP_GENERATED_DIR})

# offerkeep_embed_catalogs(<output variable> <namespace> <stored name prefix> <name> <catalog>...)
function(offerkeep_embed_catalogs out_var ns prefix name)
  set(catalogs ${ARGN})
  list(SORT catalogs)
  set(generated ${OFFERKEEP_GENERATED_DIR}/${name}.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND embed_catalogs ${generated} ${ns} ${prefix} ${catalogs}
    DEPENDS embed_catalogs ${catalogs}
    COMMENT "Embedding ${name}"
    VERBATIM)
  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()

offerkeep_embed_catalogs(OFFERKEEP_SDK_EXTRA_SOURCES sdk::resources i18n/resources/ sdk_catalogs
                         ${OFFERKEEP_SDK_CATALOGS})
offerkeep_embed_catalogs(OFFERKEEP_PLUGIN_EXTRA_SOURCES plugin::resources plugin/i18n/resources/ plugin_catalogs
                         ${OFFERKEEP_PLUGIN_CATALOGS})
