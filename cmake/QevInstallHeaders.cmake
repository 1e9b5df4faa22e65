# Installs the headers of the catalog SDK (run by `cmake --install`): every
# header of the tree that the SDK's public headers and the module entry points
# include, directly or not, as the compiler finds them. Headers under
# kernel/include keep their path below it ("qev/IBlock.h"), the others their
# path in the tree ("sdk/catalog_block.h").
#
# QEV_COMPILER, QEV_SOURCE_DIR, QEV_HEADER_SOURCES and QEV_HEADER_DESTINATION
# are set by the install rules (cmake/QevInstall.cmake).
execute_process(
  COMMAND ${QEV_COMPILER} -std=c++20 -MM -I${QEV_SOURCE_DIR} -I${QEV_SOURCE_DIR}/kernel/include
          -DQEV_CATALOG_MODULE_IDENTIFIER="x" -DQEV_CATALOG_MODULE_FACTORY ${QEV_HEADER_SOURCES}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE rules
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The headers of the catalog SDK could not be listed:\n${errors}")
endif()
string(REPLACE "\\\n" " " rules "${rules}")
separate_arguments(items UNIX_COMMAND "${rules}")
set(headers)
foreach(item IN LISTS items)
  if(item MATCHES "\\.h$" AND item MATCHES "^${QEV_SOURCE_DIR}/")
    list(APPEND headers ${item})
  endif()
endforeach()
list(REMOVE_DUPLICATES headers)
foreach(header IN LISTS headers)
  file(RELATIVE_PATH relative ${QEV_SOURCE_DIR} ${header})
  string(REGEX REPLACE "^kernel/include/" "" relative ${relative})
  get_filename_component(folder ${relative} DIRECTORY)
  file(INSTALL ${header} DESTINATION ${QEV_HEADER_DESTINATION}/${folder})
endforeach()
