# qev_add_catalog_module(<name> IDENTIFIER <Name_GUID> SOURCES ... [LIBS ...]
#                        [CATALOG_FACTORY] [NOT_REGISTERED])
#
# A catalog module written against the catalog SDK (sdk/): a module of
# qev_add_module with the SDK compiled in, i.e. the module's exported entry
# points (QevUserDll_*), its start-up and shut-down, the catalog block base and
# the SDK's helpers. The module's own sources are its blocks (and datatypes,
# devices ...) and one registration file of static registrants.
#
# IDENTIFIER  the module identifier the kernel reads: the module's name, an
#             underscore and a GUID in registry form without braces.
# CATALOG_FACTORY
#             a module of the older kind: it also exports its catalog factory,
#             over the module's catalog_factory_registrant objects.
# NOT_REGISTERED
#             built next to the programs, not registered in the build's kernel
#             folder (test modules). Otherwise the module is built into the
#             folder "Catalogs" of the build's kernel folder and registered
#             there after it is built.
function(qev_add_catalog_module name)
  cmake_parse_arguments(ARG "CATALOG_FACTORY;NOT_REGISTERED" "IDENTIFIER" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_IDENTIFIER)
    message(FATAL_ERROR "qev_add_catalog_module(${name}): IDENTIFIER is required")
  endif()
  qev_add_module(${name}
    SOURCES ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/sdk/module_entry_points.cpp
    LIBS qev_sdk ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE QEV_CATALOG_MODULE_IDENTIFIER="${ARG_IDENTIFIER}")
  if(ARG_CATALOG_FACTORY)
    target_compile_definitions(${name} PRIVATE QEV_CATALOG_MODULE_FACTORY)
  endif()
  if(NOT ARG_NOT_REGISTERED)
    # The registration program may be defined in a folder added later.
    # Arguments of a deferred call are read when it runs: the name is written
    # into the call itself.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _qev_register_sdk_catalog_module [[${name}]])")
  endif()
endfunction()

function(_qev_register_sdk_catalog_module name)
  if(COMMAND qev_register_catalog_module AND TARGET qev_register_module)
    qev_register_catalog_module(${name})
  else()
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QEV_OUTPUT_DIR}/Catalogs)
  endif()
endfunction()
