# qev_add_catalog_module(<name> IDENTIFIER <Name_GUID> SOURCES ... [LIBS ...]
#                        [IMPLEMENTATION_SOURCES ...] [IMPLEMENTATION_LIBS ...]
#                        [BITMAPS <number> <file.png> ...]
#                        [CATALOG_FACTORY | OLDER_INTERFACE] [NOT_REGISTERED] [NOT_INSTALLED])
#
# A catalog module written against the catalog SDK (sdk/): a module of
# qev_add_module with the SDK compiled in, i.e. the module's exported entry
# points (QevUserDll_*), its start-up and shut-down, the catalog block base and
# the SDK's helpers. The module's own sources are its blocks (and datatypes,
# devices ...) and one registration file of static registrants.
#
# IDENTIFIER  the module identifier the kernel reads: the module's name, an
#             underscore and a GUID in registry form without braces.
# IMPLEMENTATION_SOURCES, IMPLEMENTATION_LIBS
#             the module in two parts (sdk/implementation_part.h): <name>.so,
#             which the kernel loads of the module, holds SOURCES (the registration)
#             compiled with QEV_CATALOG_REGISTRATION_PART, links only the SDK
#             and LIBS, and takes the include folders and definitions of
#             IMPLEMENTATION_LIBS without linking them; <name>_impl.so beside it
#             holds SOURCES again, IMPLEMENTATION_SOURCES and links
#             IMPLEMENTATION_LIBS, the code with the third-party libraries. The
#             registration part loads it when the first object of one of its
#             classes is made.
# BITMAPS     the module's bitmaps, each a resource number (what a registrant's
#             bitmap() names) and a PNG file (relative to the current source
#             folder); at build time they become the module's resource table,
#             as the device-independent bitmaps the description cache holds.
# CATALOG_FACTORY
#             the module also exports its catalog factory, over the module's
#             catalog_factory_registrant objects, beside its signature.
# OLDER_INTERFACE
#             a module of the older kind (sdk/older_catalog.h): it exports its
#             catalog factory, its identifier, the SDK version "5.1.0" and the
#             debug flag, and none of the signature entry points; its catalogs
#             are built by the module from the catalog base compiled into it.
#             Such modules are built in the tree (the installed SDK holds no
#             catalog base).
# NOT_REGISTERED
#             built next to the programs, not registered in the build's kernel
#             folder (test modules).
# NOT_INSTALLED
#             registered in the build's kernel folder, but not installed with
#             the kernel (the SDK's example).
#
# Inside the Qevra tree a module is otherwise built into the folder "Catalogs"
# of the build's kernel folder, registered there after it is built, and
# installed with the kernel. Built against an installed SDK (find_package
# (QevraSDK), which includes this file) it is built where the project builds
# its modules; it is registered with the installed QevRegDll.
#
# What the SDK is, as the including project has it:
#   QEV_SDK_TARGET           the library every module links (the tree's qev_sdk)
#   QEV_SDK_OLDER_CATALOG_TARGET  what a module of the older kind links besides
#                            (the tree's qev_sdk_older_catalog; none installed)
#   QEV_SDK_ENTRY_POINTS     the source of the exported entry points
#   QEV_SDK_IMPLEMENTATION_ENTRY_POINTS  those of an implementation part
#   QEV_BITMAP_TOOL          the program that writes a module's bitmap table
#   QEV_REGISTER_CATALOG_MODULES  ON in the tree: modules are registered
if(NOT DEFINED QEV_SDK_TARGET)
  set(QEV_SDK_TARGET qev_sdk)
  set(QEV_SDK_OLDER_CATALOG_TARGET qev_sdk_older_catalog)
  set(QEV_SDK_ENTRY_POINTS ${PROJECT_SOURCE_DIR}/sdk/module_entry_points.cpp)
  set(QEV_SDK_IMPLEMENTATION_ENTRY_POINTS ${PROJECT_SOURCE_DIR}/sdk/implementation_entry_points.cpp)
  set(QEV_BITMAP_TOOL qev_bitmap_resources)
  set(QEV_REGISTER_CATALOG_MODULES ON)
endif()

function(qev_add_catalog_module name)
  cmake_parse_arguments(ARG "CATALOG_FACTORY;OLDER_INTERFACE;NOT_REGISTERED;NOT_INSTALLED" "IDENTIFIER"
                        "SOURCES;LIBS;BITMAPS;IMPLEMENTATION_SOURCES;IMPLEMENTATION_LIBS" ${ARGN})
  if(NOT ARG_IDENTIFIER)
    message(FATAL_ERROR "qev_add_catalog_module(${name}): IDENTIFIER is required")
  endif()
  if(ARG_CATALOG_FACTORY AND ARG_OLDER_INTERFACE)
    message(FATAL_ERROR "qev_add_catalog_module(${name}): CATALOG_FACTORY and OLDER_INTERFACE exclude each other")
  endif()
  if(ARG_OLDER_INTERFACE)
    if(NOT QEV_SDK_OLDER_CATALOG_TARGET)
      message(FATAL_ERROR "qev_add_catalog_module(${name}): modules of the older kind are built in the Qevra tree")
    endif()
    list(PREPEND ARG_LIBS ${QEV_SDK_OLDER_CATALOG_TARGET})
  endif()
  set(bitmap_sources)
  if(ARG_BITMAPS)
    _qev_catalog_module_bitmaps(${name} bitmap_sources ${ARG_BITMAPS})
  endif()
  qev_add_module(${name}
    SOURCES ${ARG_SOURCES} ${QEV_SDK_ENTRY_POINTS} ${bitmap_sources}
    LIBS ${QEV_SDK_TARGET} ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE QEV_CATALOG_MODULE_IDENTIFIER="${ARG_IDENTIFIER}")
  if(ARG_CATALOG_FACTORY)
    target_compile_definitions(${name} PRIVATE QEV_CATALOG_MODULE_FACTORY)
  endif()
  if(ARG_OLDER_INTERFACE)
    target_compile_definitions(${name} PRIVATE QEV_CATALOG_MODULE_OLDER_INTERFACE)
  endif()
  set(implementation)
  if(ARG_IMPLEMENTATION_SOURCES OR ARG_IMPLEMENTATION_LIBS)
    set(implementation ${name}_impl)
    target_compile_definitions(${name} PRIVATE QEV_CATALOG_REGISTRATION_PART)
    foreach(library IN LISTS ARG_IMPLEMENTATION_LIBS)
      if(TARGET ${library})
        target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
      endif()
    endforeach()
    qev_add_module(${implementation}
      SOURCES ${ARG_SOURCES} ${ARG_IMPLEMENTATION_SOURCES} ${QEV_SDK_IMPLEMENTATION_ENTRY_POINTS}
      LIBS ${QEV_SDK_TARGET} ${ARG_LIBS} ${ARG_IMPLEMENTATION_LIBS})
    target_compile_definitions(${implementation} PRIVATE QEV_CATALOG_MODULE_IDENTIFIER="${ARG_IDENTIFIER}")
    # Built with the module, wherever the module is built.
    add_dependencies(${name} ${implementation})
    set_target_properties(${name} PROPERTIES QEV_IMPLEMENTATION_PART ${implementation})
  endif()
  if(NOT ARG_NOT_REGISTERED AND QEV_REGISTER_CATALOG_MODULES)
    # Every module registered in the build's kernel folder (the parameter
    # sweep gives each a test of its own).
    set_property(GLOBAL APPEND PROPERTY QEV_REGISTERED_CATALOG_MODULES ${name})
    if(NOT ARG_NOT_INSTALLED)
      set_property(GLOBAL APPEND PROPERTY QEV_INSTALLED_CATALOG_MODULES ${name})
      if(implementation)
        set_property(GLOBAL APPEND PROPERTY QEV_INSTALLED_IMPLEMENTATION_PARTS ${implementation})
      endif()
    endif()
    # The registration program may be defined in a folder added later.
    # Arguments of a deferred call are read when it runs: the name is written
    # into the call itself.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _qev_register_sdk_catalog_module [[${name}]])")
  endif()
endfunction()

# The generated source of the module's bitmap table, from (number, PNG) pairs;
# in place of a PNG, "class:RRGGBB:<id>:<name>" draws a class's own picture.
function(_qev_catalog_module_bitmaps name out)
  set(arguments)
  set(files)
  list(LENGTH ARGN count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "qev_add_catalog_module(${name}): BITMAPS takes pairs of a number and a PNG file")
  endif()
  while(ARGN)
    list(POP_FRONT ARGN number file)
    # A class's picture drawn by the tool ("class:RRGGBB:<id>:<name>") has no file.
    if(file MATCHES "^class:")
      list(APPEND arguments ${number} ${file})
      continue()
    endif()
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND arguments ${number} ${file})
    list(APPEND files ${file})
  endwhile()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}_bitmaps.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${QEV_BITMAP_TOOL} ${source} ${arguments}
    DEPENDS ${files} ${QEV_BITMAP_TOOL}
    COMMENT "Writing the bitmaps of catalog module ${name}"
    VERBATIM)
  set(${out} ${source} PARENT_SCOPE)
endfunction()

function(_qev_register_sdk_catalog_module name)
  if(COMMAND qev_register_catalog_module AND TARGET qev_register_module)
    qev_register_catalog_module(${name})
  else()
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QEV_OUTPUT_DIR}/Catalogs)
  endif()
  # The implementation part stands beside the registration part.
  get_target_property(implementation ${name} QEV_IMPLEMENTATION_PART)
  if(implementation)
    set_target_properties(${implementation} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QEV_OUTPUT_DIR}/Catalogs)
  endif()
endfunction()
