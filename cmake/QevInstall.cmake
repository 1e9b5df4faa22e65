# What `cmake --install <build> [--prefix <prefix>]` puts under the prefix:
#
#   lib/qevra/            the kernel folder: QevKernel4.so, qev_platform.so, the
#                         programs with their message catalogs, the window
#                         backend and the key library, and Catalogs/ with the
#                         tree's catalog modules, registered there once installed
#   bin/                  links to the programs
#   include/qevra/        the headers that a catalog module compiles against:
#                         those of the SDK and every header they include, no
#                         other header of the kernel
#   lib/qevra/sdk/        the static libraries a module links, the source of the
#                         module entry points and the bitmap tool
#   lib/cmake/QevraSDK/   the CMake package: find_package(QevraSDK) gives the
#                         target Qevra::sdk and qev_add_catalog_module
#
# The rules are made once every target of the tree is defined (the top-level
# CMakeLists.txt defers qev_define_install to its end).

set(QEV_INSTALL_KERNEL_FOLDER lib/qevra)
set(QEV_INSTALL_SDK_FOLDER ${QEV_INSTALL_KERNEL_FOLDER}/sdk)
set(QEV_INSTALL_INCLUDE_FOLDER include/qevra)
set(QEV_INSTALL_PACKAGE_FOLDER lib/cmake/QevraSDK)

# Every library that linking `target` takes, walked through the link
# dependencies: the tree's static libraries (QEV_WALK_ARCHIVES, dependencies
# after what needs them), the tree's shared libraries (QEV_WALK_SHARED) and
# whatever comes from the system (QEV_WALK_EXTERNAL: library files, as
# generator expressions of imported targets, and plain link items).
function(_qev_walk_link item)
  if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
    set(item ${CMAKE_MATCH_1})
  endif()
  if(item MATCHES "^\\$<")
    message(FATAL_ERROR "The SDK package cannot resolve the link item ${item}")
  endif()
  if(NOT TARGET ${item})
    set_property(GLOBAL APPEND PROPERTY QEV_WALK_EXTERNAL ${item})
    return()
  endif()
  get_target_property(aliased ${item} ALIASED_TARGET)
  if(aliased)
    set(item ${aliased})
  endif()
  get_property(seen GLOBAL PROPERTY QEV_WALK_SEEN)
  if(item IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY QEV_WALK_SEEN ${item})
  get_target_property(type ${item} TYPE)
  get_target_property(imported ${item} IMPORTED)
  set(dependencies)
  if(imported)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      set_property(GLOBAL APPEND PROPERTY QEV_WALK_EXTERNAL "$<TARGET_FILE:${item}>")
    endif()
    get_target_property(dependencies ${item} INTERFACE_LINK_LIBRARIES)
  elseif(type STREQUAL "STATIC_LIBRARY")
    get_target_property(dependencies ${item} LINK_LIBRARIES)
  else()
    # The tree's interface and shared libraries pass on only what their users link.
    get_target_property(dependencies ${item} INTERFACE_LINK_LIBRARIES)
  endif()
  foreach(dependency IN LISTS dependencies)
    if(dependency)
      _qev_walk_link(${dependency})
    endif()
  endforeach()
  if(NOT imported AND type STREQUAL "STATIC_LIBRARY")
    set_property(GLOBAL APPEND PROPERTY QEV_WALK_ARCHIVES ${item})
  elseif(NOT imported AND type STREQUAL "SHARED_LIBRARY")
    set_property(GLOBAL APPEND PROPERTY QEV_WALK_SHARED ${item})
  endif()
endfunction()

# The kernel folder: the kernel library, the programs, the loaded libraries and
# the tree's catalog modules, registered in the installed folder.
function(_qev_install_kernel_folder)
  set(programs)
  foreach(program QevConsole QevRegDll QevQuery QevPluginScan)
    if(TARGET ${program})
      list(APPEND programs ${program})
    endif()
  endforeach()
  set(libraries QevKernel4 qev_platform QevXml qev_freeimage)
  # The shared libraries the CUDA modules' implementation parts link, and the
  # CUDA backend the runtime layer loads beside itself.
  foreach(library QevKeyboardHook QevWindowQt qev_cuda_runtime qev_cuda_kernels qev_cuda_backend)
    if(TARGET ${library})
      list(APPEND libraries ${library})
    endif()
  endforeach()
  # The programs find qev_platform.so beside them, as in the build's folder.
  set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${programs} ${libraries}
    RUNTIME DESTINATION ${QEV_INSTALL_KERNEL_FOLDER}
    LIBRARY DESTINATION ${QEV_INSTALL_KERNEL_FOLDER})
  get_property(catalogs GLOBAL PROPERTY QEV_MESSAGE_CATALOG_FILES)
  install(FILES ${catalogs} DESTINATION ${QEV_INSTALL_KERNEL_FOLDER})

  get_property(modules GLOBAL PROPERTY QEV_INSTALLED_CATALOG_MODULES)
  get_property(parts GLOBAL PROPERTY QEV_INSTALLED_IMPLEMENTATION_PARTS)
  install(TARGETS ${modules} ${parts} LIBRARY DESTINATION ${QEV_INSTALL_KERNEL_FOLDER}/Catalogs)
  set(files)
  foreach(module IN LISTS modules)
    list(APPEND files "\${kernel}/Catalogs/$<TARGET_FILE_NAME:${module}>")
  endforeach()
  install(CODE "
    set(kernel \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QEV_INSTALL_KERNEL_FOLDER}\")
    message(STATUS \"Registering the catalog modules in \${kernel}\")
    execute_process(COMMAND \"\${kernel}/QevRegDll\" /E /Q \"/F:\${kernel}\" ${files} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"The catalog modules could not be registered in \${kernel} (\${result})\")
    endif()
    foreach(program ${programs})
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      file(CREATE_LINK \"../${QEV_INSTALL_KERNEL_FOLDER}/\${program}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\" SYMBOLIC)
    endforeach()")
endfunction()

# The SDK: the libraries of its link closure, its headers and the package.
function(_qev_install_sdk)
  set_property(GLOBAL PROPERTY QEV_WALK_SEEN)
  set_property(GLOBAL PROPERTY QEV_WALK_ARCHIVES)
  set_property(GLOBAL PROPERTY QEV_WALK_SHARED)
  set_property(GLOBAL PROPERTY QEV_WALK_EXTERNAL)
  _qev_walk_link(${QEV_SDK_TARGET})
  get_property(archives GLOBAL PROPERTY QEV_WALK_ARCHIVES)
  get_property(shared GLOBAL PROPERTY QEV_WALK_SHARED)
  get_property(external GLOBAL PROPERTY QEV_WALK_EXTERNAL)
  list(REVERSE archives)
  list(REMOVE_DUPLICATES external)

  install(TARGETS ${archives} ARCHIVE DESTINATION ${QEV_INSTALL_SDK_FOLDER})
  install(TARGETS qev_bitmap_resources RUNTIME DESTINATION ${QEV_INSTALL_SDK_FOLDER})
  install(FILES ${QEV_SDK_ENTRY_POINTS} ${QEV_SDK_IMPLEMENTATION_ENTRY_POINTS} DESTINATION ${QEV_INSTALL_SDK_FOLDER})

  # The headers: what the public ones and the entry points include, as the
  # compiler finds it (qev/ from kernel/include, the others by their path).
  set(package ${CMAKE_BINARY_DIR}/sdk_package)
  set(lines)
  get_property(public_headers GLOBAL PROPERTY QEV_SDK_PUBLIC_HEADERS)
  foreach(header IN LISTS public_headers)
    string(APPEND lines "#include \"${header}\"\n")
  endforeach()
  file(WRITE ${package}/public_headers.cpp "${lines}")
  install(CODE "
    set(QEV_COMPILER \"${CMAKE_CXX_COMPILER}\")
    set(QEV_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
    set(QEV_HEADER_SOURCES \"${package}/public_headers.cpp;${QEV_SDK_ENTRY_POINTS};${QEV_SDK_IMPLEMENTATION_ENTRY_POINTS}\")
    set(QEV_HEADER_DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QEV_INSTALL_INCLUDE_FOLDER}\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/QevInstallHeaders.cmake)

  # The package: the tree's archives by file name under the installed prefix,
  # the system's libraries where they are on this machine.
  set(QEV_SDK_ARCHIVES)
  foreach(archive IN LISTS archives)
    list(APPEND QEV_SDK_ARCHIVES "\${QevraSDK_PREFIX}/${QEV_INSTALL_SDK_FOLDER}/$<TARGET_FILE_NAME:${archive}>")
  endforeach()
  set(QEV_SDK_SHARED)
  foreach(library IN LISTS shared)
    list(APPEND QEV_SDK_SHARED "\${QevraSDK_PREFIX}/${QEV_INSTALL_KERNEL_FOLDER}/$<TARGET_FILE_NAME:${library}>")
  endforeach()
  set(QEV_SDK_EXTERNAL ${external})
  set(QEV_SDK_COMPILE_OPTIONS)
  set(QEV_SDK_LINK_OPTIONS)
  if(QEV_SANITIZE)
    # Libraries built with the sanitizers need them in the module too.
    set(QEV_SDK_COMPILE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    set(QEV_SDK_LINK_OPTIONS -fsanitize=address,undefined)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/QevraSDKConfig.cmake.in ${package}/QevraSDKConfig.cmake.in @ONLY)
  file(GENERATE OUTPUT ${package}/QevraSDKConfig.cmake INPUT ${package}/QevraSDKConfig.cmake.in)
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file(${package}/QevraSDKConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES
      ${package}/QevraSDKConfig.cmake
      ${package}/QevraSDKConfigVersion.cmake
      ${PROJECT_SOURCE_DIR}/cmake/QevModule.cmake
      ${PROJECT_SOURCE_DIR}/cmake/QevCatalog.cmake
    DESTINATION ${QEV_INSTALL_PACKAGE_FOLDER})
endfunction()

function(qev_define_install)
  _qev_install_kernel_folder()
  _qev_install_sdk()
endfunction()
