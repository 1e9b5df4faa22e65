# The rule of the modules that the kernel loads, shared by the tree and the
# installed catalog SDK (lib/cmake/QevraSDK).

# The shared objects of the tree: <name>.so with no "lib" prefix, hidden symbols
# but those marked QEV_EXPORT, the given RUNPATH, and undefined symbols an error
# at link time rather than at load time (but in the fuzz build, whose fuzzer and
# sanitizer run-times live in the programs).
function(_qev_shared_object_properties name runpath)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "${runpath}"
    INSTALL_RPATH "${runpath}")
  if(NOT QEV_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# qev_add_module(<name> SOURCES ... [LIBS ...] [OUTPUT_DIR dir])
#
# A module that the kernel (or a test) loads at run time: a shared object named
# <name>.so with no "lib" prefix and hidden symbols. Its RUNPATH is $ORIGIN and
# $ORIGIN/.., so that a module placed in the folder "Catalogs" of the kernel
# folder finds the process-wide libraries (qev_platform.so) of the kernel folder.
# Only the declarations marked QEV_EXPORT (entry points, classes that cross
# modules) are seen.
function(qev_add_module name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  _qev_shared_object_properties(${name} "$ORIGIN:$ORIGIN/..")
  if(ARG_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
  endif()
  # Two modules loaded together never merge their static state (template
  # statics would otherwise be unique symbols shared by every module).
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  target_link_options(${name} PRIVATE -Wl,--enable-new-dtags)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
