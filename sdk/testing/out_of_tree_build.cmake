# The catalog SDK as an author outside the tree meets it (cmake -P, run by
# CTest): the build is installed into a prefix of the test's own, the example
# module and a module that implements a patch storage are configured and built
# on their own against that prefix (find_package(QevraSDK)), registered with
# the installed QevRegDll and loaded by the installed QevQuery, which creates
# the block and the storage.
#
# QEV_BUILD_DIR, QEV_EXAMPLE_DIR, QEV_STORAGE_DIR, QEV_WORK_DIR,
# QEV_CXX_COMPILER, QEV_BUILD_TYPE and QEV_COMPILER_LAUNCHER come from the
# test's definition.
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

# Configures and builds the module project of the folder in build-<name>.
function(build_module name folder)
  set(configure ${CMAKE_COMMAND} -S ${folder} -B ${QEV_WORK_DIR}/build-${name} -G Ninja
      -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${QEV_CXX_COMPILER} -DCMAKE_BUILD_TYPE=${QEV_BUILD_TYPE})
  if(QEV_COMPILER_LAUNCHER)
    list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${QEV_COMPILER_LAUNCHER})
  endif()
  run(${configure})
  run(${CMAKE_COMMAND} --build ${QEV_WORK_DIR}/build-${name})
endfunction()

# Fails unless QevQuery's output holds each expected text.
function(expect_shown what)
  foreach(expected ${ARGN})
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "QevQuery does not show ${expected} of the ${what} built out of the tree:\n${output}")
    endif()
  endforeach()
endfunction()

build_module(example ${QEV_EXAMPLE_DIR})
run(${prefix}/bin/QevRegDll /E /Q /F:${kernel} ${QEV_WORK_DIR}/build-example/sdk_example.so)
run(${prefix}/bin/QevQuery --catalog sdk_example --block_instantiate --type blocks --text_out)
expect_shown(module "class_name=\"Scale\"" "id=\"factor\", name=\"Factor\"" "domain=[ -100, 100 ]")

# A patch storage compiles against the installed interfaces of patch objects.
build_module(storage ${QEV_STORAGE_DIR})
run(${prefix}/bin/QevRegDll /E /Q /F:${kernel} ${QEV_WORK_DIR}/build-storage/sdk_storage_probe.so)
# The kernel describes its class in the catalog's cache and makes a storage.
file(READ ${kernel}/Catalogs/sdk_storage_probe_c.qevc cache)
string(FIND "${cache}" "Probe patch text" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The description cache of the patch storage module lacks its class:\n${cache}")
endif()
run(${prefix}/bin/QevQuery --catalog sdk_storage_probe --patch_storage_instantiate --type storages --text_out)
expect_shown("patch storage" "1 classes listed.")
file(REMOVE_RECURSE ${QEV_WORK_DIR})
