include(GoogleTest)

# The wrapper every test runs through (see qev_add_test).
set(QEV_TEST_CAUSE ${CMAKE_CURRENT_LIST_DIR}/test_cause.sh)

include(${CMAKE_CURRENT_LIST_DIR}/QevModule.cmake)

# qev_add_shared_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
#
# A shared library that the programs and modules of a process link, so that the
# state it keeps exists once per process: <name>.so with no "lib" prefix, hidden
# symbols but those marked QEV_EXPORT, RUNPATH $ORIGIN, and no undefined symbols.
function(qev_add_shared_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  _qev_shared_object_properties(${name} "$ORIGIN")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# The registrations of a build take the kernel folder's lock one after the
# other: side by side, on a machine whose cores were all busy (a sanitizer
# build beside the tests of another under load), the last of twenty waited
# past the lock's 15 seconds and failed the build.
set_property(GLOBAL APPEND PROPERTY JOB_POOLS qev_registration=1)

# qev_register_catalog_module(<target>)
#
# A catalog module of the build: it is built into the folder "Catalogs" of the
# build's kernel folder (QEV_OUTPUT_DIR), and whenever it has been rebuilt it is
# registered there through the kernel's own module registration, so that the
# kernel folder's catalogs.qevl and the module's description cache (.qevc)
# describe it. The registration is the target <target>_registration, part of
# the default build; a test that needs the registered module depends on it.
# May be called from any folder.
function(qev_register_catalog_module target)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QEV_OUTPUT_DIR}/Catalogs)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.registered)
  add_custom_command(OUTPUT ${stamp}
    COMMAND $<TARGET_FILE:qev_register_module> ${QEV_OUTPUT_DIR} $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${target} qev_register_module
    COMMENT "Registering catalog module ${target} in ${QEV_OUTPUT_DIR}"
    JOB_POOL qev_registration
    VERBATIM)
  add_custom_target(${target}_registration ALL DEPENDS ${stamp})
endfunction()

# A program that lists sdk/testing/catalog_kernel_modules.cpp among its
# sources gets the catalog test kernel, compiled once, in its libraries.
macro(_qev_catalog_test_kernel sources libs)
  if("${PROJECT_SOURCE_DIR}/sdk/testing/catalog_kernel_modules.cpp" IN_LIST ${sources})
    list(APPEND ${libs} qev_catalog_test_kernel)
  endif()
endmacro()

# Test support sources that many test programs, benchmarks and fuzz targets
# list among their own, each with the libraries whose headers it includes: a
# program made by qev_add_test, qev_add_bench or qev_add_fuzz_target that lists
# one of them links it, compiled once for the build, as the object library
# qev_support_<file name> (made by the first such program, in its folder)
# instead of compiling it again. Only sources that no program compiles with
# definitions of its own belong here. One entry a source: its path in the
# tree, then its libraries, separated by "|".
set(_qev_test_support_sources
  "kernel/patch/testing/fake_patch_services.cpp|qev_patch"
  "kernel/patch/testing/fake_patch_storage.cpp|qev_patch"
  "kernel/blocks/testing/probe_block.cpp|qev_patch"
  "kernel/blocks/testing/block_fixture.cpp|qev_blocks"
  "kernel/datatypes/test_support.cpp|qev_datatypes"
  "hosts/editor/core/xml_library_test_environment.cpp|qev_files|GTest::gtest"
  "hosts/controls/testing/qt_test_main.cpp|GTest::gtest|Qt6::Widgets|qev_qt_pooled_threads"
  "hosts/mobile/testing/juce_test_environment.cpp|qev_juce|GTest::gtest"
  "common/files/test_x_screen.cpp|qev_drawing|qev_files"
  "kernel/blocks/keyboard_hook/x_test_display.cpp|"
  "catalogs/base_datatypes/testing/media_fixture.cpp|qev_base_datatypes"
  "catalogs/base_datatypes/testing/image_fixture.cpp|qev_base_datatypes"
  "catalogs/base_datatypes/testing/reference_images.cpp|qev_base_datatypes"
  "catalogs/pcm_audio_buffer/testing/pcm_fixture.cpp|qev_pcm_audio_buffer"
  "catalogs/system/media/media_test_files.cpp|qev_files|GTest::gtest"
  "cmake/fuzz_seed_driver.cpp|")

# _qev_shared_test_sources(<sources variable> <libraries variable>): takes the
# test support sources out of a program's sources and adds their object
# libraries to its libraries.
function(_qev_shared_test_sources _sources_var _libs_var)
  set(kept)
  set(added)
  foreach(source IN LISTS ${_sources_var})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    set(found "")
    foreach(entry IN LISTS _qev_test_support_sources)
      string(REPLACE "|" ";" entry "${entry}")
      list(POP_FRONT entry file)
      if(file STREQUAL relative)
        set(found ${file})
        set(support_libs ${entry})
        break()
      endif()
    endforeach()
    if(found STREQUAL "")
      list(APPEND kept ${source})
      continue()
    endif()
    get_filename_component(stem ${found} NAME_WE)
    set(library qev_support_${stem})
    if(NOT TARGET ${library})
      add_library(${library} OBJECT EXCLUDE_FROM_ALL ${path})
      set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
      target_include_directories(${library} PRIVATE ${PROJECT_SOURCE_DIR})
      target_link_libraries(${library} PUBLIC ${support_libs})
    endif()
    list(APPEND added ${library})
  endforeach()
  set(${_sources_var} ${kept} PARENT_SCOPE)
  set(${_libs_var} ${${_libs_var}} ${added} PARENT_SCOPE)
endfunction()

# qev_share_test_sources(<target>...): the same for programs made by
# add_executable.
function(qev_share_test_sources)
  foreach(target IN LISTS ARGN)
    get_target_property(sources ${target} SOURCES)
    set(libs)
    _qev_shared_test_sources(sources libs)
    set_property(TARGET ${target} PROPERTY SOURCES ${sources})
    target_link_libraries(${target} PRIVATE ${libs})
  endforeach()
endfunction()

# _qev_write_if_changed(<file> <text>): writes the file only when its text
# changes, so that what includes it is not compiled again for nothing.
function(_qev_write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old_text)
  else()
    set(old_text "")
  endif()
  if(NOT old_text STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()

# Test programs and benchmarks (qev_add_test, qev_add_bench) compile their own
# test sources (*_test.cpp, *_bench.cpp, the fixtures of testing folders)
# QEV_UNITY_BATCH at a time, as one source each batch: they include the same
# Boost, GoogleTest and kernel interfaces and instantiate the same templates,
# which one compile of the batch parses once. Any other source a program lists
# (a block or a kernel source of a library under test, a generated source, a
# test source with options of its own) is compiled alone, exactly as in its
# library. The batch sources include the tree's sources by their path in the
# tree, so that they are the same text in any checkout and the compiler cache
# serves them there too. In a batch every source but the first is included as
# a header would be, and g++ then warns of a class whose member's type is in an
# anonymous namespace of another source (subobject-linkage): a fixture of an
# anonymous namespace used by its TEST_F classes, harmless in a program's own
# source, so the warning is off for these programs.
#
# In the normal build, a test program's batches are compiled with
# QEV_TEST_OPTIMIZATION last on the command line (-Og unless set; empty: the
# build type's level; the sanitizer build keeps its -Og): a test's own code is
# set-up and checks, which -Og compiles in about 80 % of the time of -O1 (six
# batches: 51.8 s against 65.5 s), and the code under test comes optimised
# from its libraries. Benchmarks keep the build type's level: their baselines
# are their own code.
set(QEV_UNITY_BATCH 8 CACHE STRING "Test sources of a test program or benchmark compiled as one (0: each alone)")
set(QEV_TEST_OPTIMIZATION "-Og" CACHE STRING "Optimisation of a test program's own batched sources (empty: the build type's)")
function(_qev_unity_test_program target kind)
  if(QEV_UNITY_BATCH)
    set_property(GLOBAL APPEND PROPERTY QEV_UNITY_TEST_PROGRAMS ${target})
    set_property(TARGET ${target} PROPERTY QEV_UNITY_KIND ${kind})
  endif()
endfunction()

# qev_make_unity_test_programs(): called once every target is defined (and its
# sources' properties set): writes the batch sources of the programs above
# into <build>/unity/<target>/.
function(qev_make_unity_test_programs)
  get_property(targets GLOBAL PROPERTY QEV_UNITY_TEST_PROGRAMS)
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    # A source's properties are its folder's: one that another kind of target
    # of the folder compiles (a fuzz target, a library) stays a source.
    get_property(neighbours DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    set(compiled_elsewhere)
    foreach(neighbour IN LISTS neighbours)
      if(neighbour IN_LIST targets)
        continue()
      endif()
      get_target_property(neighbour_sources ${neighbour} SOURCES)
      foreach(source IN LISTS neighbour_sources)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
        list(APPEND compiled_elsewhere ${path})
      endforeach()
    endforeach()
    set(batched)
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
      if(path IN_LIST compiled_elsewhere)
        continue()
      endif()
      file(RELATIVE_PATH in_build ${PROJECT_BINARY_DIR} ${path})
      file(RELATIVE_PATH in_tree ${PROJECT_SOURCE_DIR} ${path})
      if(NOT in_build MATCHES "^\\.\\./" OR in_tree MATCHES "^\\.\\./" OR
         NOT in_tree MATCHES "(_test|_tests|_bench)\\.cpp$|(^|/)testing/|(^|/)tests?/")
        continue()
      endif()
      set(own)
      foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES COMPILE_FLAGS SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(value ${path} DIRECTORY ${folder} ${property})
        if(value)
          set(own TRUE)
        endif()
      endforeach()
      if(NOT own)
        list(APPEND batched ${in_tree})
      endif()
    endforeach()
    list(LENGTH batched count)
    if(count EQUAL 0)
      continue()
    endif()
    set(unity_sources)
    set(index 0)
    math(EXPR last "${count} - 1")
    foreach(start RANGE 0 ${last} ${QEV_UNITY_BATCH})
      list(SUBLIST batched ${start} ${QEV_UNITY_BATCH} batch)
      set(text "// Test sources of ${target} compiled as one (generated).\n")
      foreach(relative IN LISTS batch)
        string(APPEND text "#include \"${relative}\"\n")
        set_source_files_properties(${PROJECT_SOURCE_DIR}/${relative} DIRECTORY ${folder} PROPERTIES HEADER_FILE_ONLY ON)
      endforeach()
      set(file ${PROJECT_BINARY_DIR}/unity/${target}/batch_${index}.cpp)
      _qev_write_if_changed(${file} "${text}")
      list(APPEND unity_sources ${file})
      math(EXPR index "${index} + 1")
    endforeach()
    target_sources(${target} PRIVATE ${unity_sources})
    get_target_property(kind ${target} QEV_UNITY_KIND)
    if(kind STREQUAL "test" AND QEV_TEST_OPTIMIZATION AND NOT QEV_SANITIZE)
      set_source_files_properties(${unity_sources} DIRECTORY ${folder} PROPERTIES COMPILE_OPTIONS "${QEV_TEST_OPTIMIZATION}")
    endif()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endfunction()

# qev_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT <seconds>] [SERIAL] [OWN_X_SERVER]
#              [SERIAL_CASES <gtest filter>] [COST <seconds>] [SERVICES <name>...])
#
# A GoogleTest executable whose cases CTest runs one by one, each given
# TIMEOUT seconds (120 unless said). SERIAL cases run while no other test
# does (load tests whose figures mean nothing on a machine shared with the
# rest of the suite): all of them, or with SERIAL_CASES only the cases that
# filter names, the others running beside the rest of the suite. COST is the
# seconds a case takes, so that the slow ones start first when CTest has no
# times of its own yet (a fresh build folder). SERVICES are the services of
# scripts/services.sh that the cases talk to (label "service:<name>,..."):
# scripts/test.sh starts them once for the run and exports how to reach them;
# a case that finds them missing fails. OWN_X_SERVER runs each case on an X
# server of its own (scripts/own-x-server.sh), for cases that draw but are
# no window programs of the suite's shared screen. Each case runs through
# cmake/test_cause.sh, which names a failure that comes from the machine's
# load rather than from the code.
#
# THREAD_SANITIZED: the program's cases also run in the ThreadSanitizer phase
# of scripts/test.sh (label "tsan"; the target qev_tsan_tests builds every such
# program, and only those, in a build with QEV_SANITIZE_THREAD).
function(qev_add_test name)
  cmake_parse_arguments(ARG "SERIAL;OWN_X_SERVER;THREAD_SANITIZED" "TIMEOUT;SERIAL_CASES;COST" "SOURCES;LIBS;SERVICES"
                        ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # (cmake/test_cause.sh shows the stacks of a case that runs into it.)
  set(properties TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT_MODIFICATION "QEV_TEST_TIMEOUT=set:${ARG_TIMEOUT}")
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  if(QEV_SANITIZE)
    # The leaks of system libraries that the leak checker lets pass, for the
    # case and the programs it starts.
    list(APPEND properties ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
  endif()
  if(ARG_SERVICES)
    # One label for them all: the case discovery splits a list of labels.
    list(JOIN ARG_SERVICES "," services)
    list(APPEND properties LABELS "service:${services}")
    if(ARG_THREAD_SANITIZED)
      message(FATAL_ERROR "${name}: a case of the ThreadSanitizer phase uses no service (one label a case)")
    endif()
  endif()
  if(ARG_THREAD_SANITIZED)
    list(APPEND properties LABELS tsan)
    if(NOT TARGET qev_tsan_tests)
      add_custom_target(qev_tsan_tests)
    endif()
  endif()
  if(QEV_SANITIZE_THREAD)
    # The races and cycles of Debian's libraries that the suppressions name,
    # for the case and the programs it starts; a report fails the case.
    list(APPEND properties ENVIRONMENT
         "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp:halt_on_error=1:second_deadlock_stack=1")
  endif()
  _qev_catalog_test_kernel(ARG_SOURCES ARG_LIBS)
  _qev_shared_test_sources(ARG_SOURCES ARG_LIBS)
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_THREAD_SANITIZED)
    add_dependencies(qev_tsan_tests ${name})
  endif()
  _qev_unity_test_program(${name} test)
  # qev_files: the programs a test starts (common/files/test_process.h).
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qev_files GTest::gtest GTest::gtest_main GTest::gmock)
  # The XML part, which the code under test loads when it first needs it.
  add_dependencies(${name} QevXml)
  if(ARG_OWN_X_SERVER)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${QEV_TEST_CAUSE};${PROJECT_SOURCE_DIR}/scripts/own-x-server.sh")
  else()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${QEV_TEST_CAUSE})
  endif()
  if(ARG_SERIAL_CASES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_SERIAL_CASES}"
                         TEST_LIST ${name}_PARALLEL PROPERTIES ${properties})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_SERIAL_CASES}"
                         TEST_LIST ${name}_SERIAL PROPERTIES ${properties} RUN_SERIAL TRUE)
  elseif(ARG_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
endfunction()

# qev_call_after_module_registrations(<function>)
#
# Calls the function (of no arguments) once every catalog module of the build
# and its registration target are known (QEV_REGISTERED_CATALOG_MODULES): the
# registration targets are made by calls deferred to the end of the top
# folder, those of folders configured later queued after this call, so the
# call is queued once more from there and runs after all of them.
function(qev_call_after_module_registrations function)
  cmake_language(EVAL CODE "
    function(_qev_after_registrations_${function})
      cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL ${function})
    endfunction()")
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _qev_after_registrations_${function})
endfunction()

# qev_depends_on_module_registrations(<target>)
#
# The target is built after every catalog module's registration in the build's
# kernel folder: a test that runs on that folder.
function(qev_depends_on_module_registrations target)
  cmake_language(EVAL CODE "
    function(_qev_registrations_of_${target})
      get_property(modules GLOBAL PROPERTY QEV_REGISTERED_CATALOG_MODULES)
      foreach(module IN LISTS modules)
        add_dependencies(${target} \${module}_registration)
      endforeach()
    endfunction()")
  qev_call_after_module_registrations(_qev_registrations_of_${target})
endfunction()

# qev_test_runs_console(<test target>)
#
# A test that runs QevConsole as a process on the real kernel and patch
# storage: built after them and after the storage module's registration in
# the kernel folder (made at the end of the configuration), with QEV_CONSOLE
# and QEV_EXAMPLES defined.
function(qev_test_runs_console target)
  add_dependencies(${target} QevConsole QevKernel4 QevPatchStorageQevx)
  target_compile_definitions(${target} PRIVATE
    QEV_CONSOLE="$<TARGET_FILE:QevConsole>"
    QEV_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _qev_console_test_registration [[${target}]])")
endfunction()

# qev_add_host_runs_test(<name> SOURCES ... [LIBS ...] [TIMEOUT <seconds>])
#
# A test that runs QevConsole and QevQuery as processes (qev_test_runs_console)
# and opens patches in QevraGUI as a process on an X server of its own
# (sdk/testing/editor_run.h): built after the editor and the window backend,
# with QEV_QEVRAGUI and XVFB_PROGRAM defined and the tests' X screen compiled
# in. None where Xvfb or XTest is missing (check with if(TARGET <name>)).
function(qev_add_host_runs_test name)
  find_program(QEV_XVFB Xvfb)
  find_package(X11 COMPONENTS Xtst)
  if(NOT QEV_XVFB OR NOT TARGET X11::Xtst)
    return()
  endif()
  qev_add_test(${name} ${ARGN})
  qev_test_runs_console(${name})
  _qev_test_runs_editor(${name})
endfunction()

function(_qev_test_runs_editor target)
  add_dependencies(${target} QevraGUI QevWindowQt)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/common/files/test_x_screen.cpp)
  target_link_libraries(${target} PRIVATE qev_drawing X11::X11 X11::Xtst)
  target_compile_definitions(${target} PRIVATE
    QEV_QEVRAGUI="$<TARGET_FILE:QevraGUI>"
    XVFB_PROGRAM="${QEV_XVFB}")
endfunction()

# A test that writes the remote tests' pins patch
# (tools/remote_client/pins_patch.h): built after the writer, with
# QEV_MAKE_PINS_PATCH and QEV_KERNEL_LIBRARY defined.
function(qev_test_writes_pins_patch target)
  add_dependencies(${target} qev_make_remote_pins_patch)
  target_compile_definitions(${target} PRIVATE
    QEV_MAKE_PINS_PATCH="$<TARGET_FILE:qev_make_remote_pins_patch>"
    QEV_KERNEL_LIBRARY="$<TARGET_FILE:QevKernel4>")
endfunction()

function(_qev_console_test_registration target)
  if(TARGET QevPatchStorageQevx_registration)
    add_dependencies(${target} QevPatchStorageQevx_registration)
  endif()
endfunction()

# qev_add_xvfb_test(<name> <test executable target>)
#
# Runs a test executable of Qt widgets once more on an X server of its own
# (scripts/own-x-server.sh: Xvfb on a display it picks itself), on Qt's X11
# platform; nothing where Xvfb is missing. Under X11 the D-Bus and Mesa driver
# libraries keep allocations to the end of the process (the driver is unloaded
# before the leak check can name it), so the sanitizer build checks leaks in
# the runs on the off-screen platform only. No session bus either: without its
# address the D-Bus library would start one by forking the multi-threaded
# test, and under the sanitizers the forked child can hang on the allocator's
# lock.
function(qev_add_xvfb_test name target)
  find_program(QEV_XVFB Xvfb)
  if(NOT QEV_XVFB)
    return()
  endif()
  set(environment "QT_QPA_PLATFORM=xcb;LIBGL_ALWAYS_SOFTWARE=1;DBUS_SESSION_BUS_ADDRESS=disabled:")
  if(QEV_SANITIZE)
    list(APPEND environment "ASAN_OPTIONS=detect_leaks=0")
  endif()
  add_test(NAME ${name} COMMAND ${QEV_TEST_CAUSE} ${PROJECT_SOURCE_DIR}/scripts/own-x-server.sh $<TARGET_FILE:${target}>)
  # A whole test program on a server of its own: among the longest tests, so
  # it starts early (COST) when CTest has no times of its own yet.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300 COST 20)
endfunction()

# qev_add_window_test(<name> SOURCES ... [LIBS ...] [DEPENDS ...] [DEFINITIONS ...])
# A test program of windows on the Qt backend, which it loads as hosts do
# (QEV_QT_BACKEND), run on a screen of its own under Xvfb as
# <name without _test>_xvfb_test; nothing when the backend is not built.
# Called deferred to the top folder's end, where the backend's target exists.
function(qev_add_window_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;DEPENDS;DEFINITIONS" ${ARGN})
  if(NOT TARGET QevWindowQt)
    return()
  endif()
  find_package(Qt6 COMPONENTS Widgets QUIET)
  qev_qt_test_without_paths()
  qev_add_test(${name} SOURCES ${arg_SOURCES} LIBS ${arg_LIBS})
  add_dependencies(${name} QevWindowQt ${arg_DEPENDS})
  target_compile_definitions(${name} PRIVATE QEV_QT_BACKEND="$<TARGET_FILE:QevWindowQt>" ${arg_DEFINITIONS})
  string(REGEX REPLACE "_test$" "_xvfb_test" xvfb ${name})
  qev_add_xvfb_test(${xvfb} ${name})
endfunction()

# qev_add_bench(<name> SOURCES ... [LIBS ...])
function(qev_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  _qev_catalog_test_kernel(ARG_SOURCES ARG_LIBS)
  _qev_shared_test_sources(ARG_SOURCES ARG_LIBS)
  add_executable(${name} ${ARG_SOURCES})
  _qev_unity_test_program(${name} bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qev_files benchmark::benchmark)
  add_dependencies(${name} QevXml)
endfunction()

# qev_add_message_catalogs(<target> FILES ...)
#
# A program's message catalog files (<catalog>.en, <catalog>.it, ...), copied
# beside the programs of the build by the default-built target <target>, and
# installed beside them.
function(qev_add_message_catalogs target)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(copies)
  foreach(file IN LISTS ARG_FILES)
    set_property(GLOBAL APPEND PROPERTY QEV_MESSAGE_CATALOG_FILES ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    add_custom_command(OUTPUT ${QEV_OUTPUT_DIR}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${QEV_OUTPUT_DIR}/${file}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${file}
      VERBATIM)
    list(APPEND copies ${QEV_OUTPUT_DIR}/${file})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()

# qev_add_resource_table(<target> SYMBOL <name> FILES <file>...)
#
# Compiles files into <target> as a module's data resources: a table
# `const tqc::ResourceData <name>[]` with its length `<name>Count`, ready for
# tqc::RegisterModuleResources. A file named <type>_<id>.<extension> becomes
# the resource "#<id>" of type <TYPE> (bitmap_142.png: "#142", "BITMAP";
# tq_scrambled_txt_155.bin: "#155", "TQ_SCRAMBLED_TXT"). The
# table is made again whenever a file changes.
function(qev_add_resource_table target)
  cmake_parse_arguments(ARG "" "SYMBOL" "FILES" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${ARG_SYMBOL}.cpp)
  string(REPLACE ";" "|" files "${ARG_FILES}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DSYMBOL=${ARG_SYMBOL} "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/resource_table.cmake
    DEPENDS ${ARG_FILES} ${PROJECT_SOURCE_DIR}/cmake/resource_table.cmake
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# qev_add_fuzz_target(<name> SOURCES ... [LIBS ...] [DEFINITIONS ...]
#                     SEEDS <folder>... [DICT <file>] [MAX_LEN <bytes>])
#
# A libFuzzer target: SOURCES define LLVMFuzzerTestOneInput. SEEDS are the
# folders of its seed corpus, kept in the tree; DICT a dictionary of tokens;
# MAX_LEN the longest input it makes. In the fuzz build (QEV_FUZZ) it is a
# fuzzer that scripts/fuzz.sh runs (target qev_fuzz_targets builds them all).
# In the other builds the same sources are linked with a driver that runs every
# seed once, as the CTest test <name>.Seeds, so the seeds stay regression tests.
function(qev_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "DICT;MAX_LEN" "SOURCES;LIBS;DEFINITIONS;SEEDS" ${ARGN})
  if(NOT ARG_SEEDS)
    message(FATAL_ERROR "qev_add_fuzz_target(${name}): SEEDS is required")
  endif()
  set(seeds)
  foreach(folder IN LISTS ARG_SEEDS)
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND seeds ${folder})
  endforeach()
  if(NOT QEV_FUZZ)
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/cmake/fuzz_seed_driver.cpp)
  endif()
  _qev_shared_test_sources(ARG_SOURCES ARG_LIBS)
  if(QEV_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET qev_fuzz_targets)
      add_custom_target(qev_fuzz_targets)
    endif()
    add_dependencies(qev_fuzz_targets ${name})
    set(options)
    if(ARG_DICT)
      get_filename_component(dict ${ARG_DICT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND options -dict=${dict})
    endif()
    if(ARG_MAX_LEN)
      list(APPEND options -max_len=${ARG_MAX_LEN})
    endif()
    # One line per target: name, then its options and seed folders, tab-separated.
    list(JOIN seeds "\t" seed_text)
    list(JOIN options "\t" option_text)
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${name}\t${option_text}\t${seed_text}\n")
  else()
    add_executable(${name} ${ARG_SOURCES})
    add_test(NAME ${name}.Seeds COMMAND ${QEV_TEST_CAUSE} $<TARGET_FILE:${name}> ${seeds})
    set_tests_properties(${name}.Seeds PROPERTIES TIMEOUT 300)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_dependencies(${name} QevXml)
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
endfunction()

# The targets of a folder and of the folders below it.
function(_qev_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _qev_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# qev_move_build_paths(): called once every target is defined. A definition
# NAME="<path>" of a target that names a file or folder of the checkout or of
# the build (its sources, its test data, a program or module it runs) would
# make every compile of the target depend on where the checkout is, and so
# miss the compiler cache in any other checkout. Such definitions leave the
# command line: the target gets one generated source,
# <build>/build_paths/<target>.cpp, that defines the paths (the only compile
# that depends on the folders), and every source of it includes
# <build>/build_paths/<target>.h first, which declares them and defines NAME
# as a `const char*` to its path. NAME is then an expression, no longer a
# string literal to join to others.
function(qev_move_build_paths)
  _qev_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(NOT definitions)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER ${target} id)
    set(kept)
    set(header "")
    set(source "")
    foreach(definition IN LISTS definitions)
      set(moved FALSE)
      if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(\".*\")$")
        set(name ${CMAKE_MATCH_1})
        set(value ${CMAKE_MATCH_2})
        string(FIND "${value}" "${PROJECT_SOURCE_DIR}" in_source)
        string(FIND "${value}" "${PROJECT_BINARY_DIR}" in_build)
        if(value MATCHES "\\$<TARGET_(LINKER_)?FILE(_DIR)?:" OR NOT in_source EQUAL -1 OR NOT in_build EQUAL -1)
          set(moved TRUE)
        endif()
      endif()
      if(NOT moved)
        list(APPEND kept "${definition}")
        continue()
      endif()
      set(symbol qev_build_path_${id}_${name})
      string(APPEND header "QEV_BUILD_PATH_LINKAGE const char ${symbol}[];\n#define ${name} (&${symbol}[0])\n")
      string(APPEND source "QEV_BUILD_PATH_LINKAGE const char ${symbol}[] = ${value};\n")
    endforeach()
    if(header STREQUAL "")
      continue()
    endif()
    set(linkage "#ifdef __cplusplus\n#define QEV_BUILD_PATH_LINKAGE extern \"C\"\n#else\n#define QEV_BUILD_PATH_LINKAGE extern\n#endif\n")
    set(folder ${PROJECT_BINARY_DIR}/build_paths)
    # Written only when it changes: every source of the target includes it.
    set(header_file ${folder}/${target}.h)
    _qev_write_if_changed(${header_file} "// The build's paths that ${target} is compiled with (generated).\n#pragma once\n${linkage}${header}")
    file(GENERATE OUTPUT ${folder}/${target}.cpp
         CONTENT "// The build's paths that ${target} is compiled with (generated).\n${linkage}${source}")
    set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
    target_sources(${target} PRIVATE ${folder}/${target}.cpp)
    target_compile_options(${target} PRIVATE "SHELL:-include ${header_file}")
  endforeach()
endfunction()

# qev_qt_test_without_paths(): after find_package(Qt6 COMPONENTS Test), in the
# same folder. Qt's test library gives every program that links it the folders
# of the program's sources and build as definitions, for a way of finding test
# data that no test here uses; without them the program's compiles do not
# depend on where the checkout is (see qev_move_build_paths).
macro(qev_qt_test_without_paths)
  if(TARGET Qt6::Test)
    get_target_property(_qev_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER _qev_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_qev_qt_test_definitions}")
  endif()
endmacro()
