# Writes the resource table of qev_add_resource_table (cmake/QevTargets.cmake):
#   cmake -DOUTPUT=<file.cpp> -DSYMBOL=<name> -DFILES=<file>|<file>... -P resource_table.cmake
string(REPLACE "|" ";" files "${FILES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS files)
  get_filename_component(stem ${file} NAME_WE)
  if(NOT stem MATCHES "^([a-z_]+)_([0-9]+)$")
    message(FATAL_ERROR "resource file ${file} is not named <type>_<id>.<extension>")
  endif()
  string(TOUPPER ${CMAKE_MATCH_1} type)
  set(id ${CMAKE_MATCH_2})
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "resource file ${file} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
  get_filename_component(name ${file} NAME)
  string(APPEND arrays "// ${name}\nconst unsigned char kResource${index}[] = {\n    ${bytes}};\n")
  string(APPEND entries "    {\"#${id}\", \"${type}\", kResource${index}, sizeof kResource${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new
"// Made by cmake/resource_table.cmake from the module's resource files: not to be edited.
#include <cstddef>

#include \"common/files/module_resources.h\"

namespace {
${arrays}}  // namespace

extern const tqc::ResourceData ${SYMBOL}[] = {
${entries}};
extern const std::size_t ${SYMBOL}Count = ${index};
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
