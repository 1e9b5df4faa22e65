# The catalog SDK as an author outside the tree meets it (cmake -P, run by
# CTest): the build is installed into a prefix of the test's own, the example
# module is configured and built on its own against that prefix
# (find_package(QevraSDK)), registered with the installed QevRegDll and loaded
# by the installed QevQuery, which creates its block.
#
# QEV_BUILD_DIR, QEV_EXAMPLE_DIR, QEV_WORK_DIR, QEV_CXX_COMPILER,
# QEV_BUILD_TYPE and QEV_COMPILER_LAUNCHER come from the test's definition.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# In a sanitizer build the tools run without leak detection, as in the tools'
# own tests: they unload the kernel library before they end, and what it
# leaves behind can no longer be traced to its code.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")

file(REMOVE_RECURSE ${QEV_WORK_DIR})
set(prefix ${QEV_WORK_DIR}/prefix)
set(kernel ${prefix}/lib/qevra)
run(${CMAKE_COMMAND} --install ${QEV_BUILD_DIR} --prefix ${prefix})

# The SDK holds what a module includes, and no other header of the kernel.
foreach(private core catalogs engine blocks library)
  if(EXISTS ${prefix}/include/qevra/kernel/${private})
    message(FATAL_ERROR "The installed SDK holds the kernel's private headers of kernel/${private}")
  endif()
endforeach()
foreach(public sdk/catalog_block.h kernel/objects/registrants.h qev/IKernelServices.h)
  if(NOT EXISTS ${prefix}/include/qevra/${public})
    message(FATAL_ERROR "The installed SDK lacks ${public}")
  endif()
endforeach()

set(configure ${CMAKE_COMMAND} -S ${QEV_EXAMPLE_DIR} -B ${QEV_WORK_DIR}/build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${QEV_CXX_COMPILER} -DCMAKE_BUILD_TYPE=${QEV_BUILD_TYPE})
if(QEV_COMPILER_LAUNCHER)
  list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${QEV_COMPILER_LAUNCHER})
endif()
run(${configure})
run(${CMAKE_COMMAND} --build ${QEV_WORK_DIR}/build)

run(${prefix}/bin/QevRegDll /E /Q /F:${kernel} ${QEV_WORK_DIR}/build/sdk_example.so)
run(${prefix}/bin/QevQuery --catalog sdk_example --block_instantiate --type blocks --text_out)
foreach(expected "class_name=\"Scale\"" "id=\"factor\", name=\"Factor\"" "domain=[ -100, 100 ]")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "QevQuery does not show ${expected} of the module built out of the tree:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${QEV_WORK_DIR})
