# Compiler settings shared by every target of the tree.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")

option(QEV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QEV_SANITIZE_THREAD "Build with ThreadSanitizer (scripts/test.sh builds only the targets of its phase)" OFF)
option(QEV_WERROR "Treat warnings as errors" OFF)
option(QEV_BUILD_BENCH "Build the benchmarks under bench/" ON)
option(QEV_CUDA_BACKEND "Give the CUDA runtime layer its CUDA backend where CMake finds a CUDA toolkit" ON)

# The builds link with the toolchain's own linker. lld (14, Debian 12) keeps
# one entry per start address in the unwinder's search table of
# .eh_frame_hdr, and where an empty function (an unreachable body, an empty
# cold part) shares its address with the next function, it kept the empty
# one's: exceptions thrown through that function ended the process (the
# remote panel's runtime had one such function). The test "unwind_tables"
# checks every program and module of the build for it.

# Programs and modules keep their debugging sections compressed and their
# relative relocations packed (glibc 2.36 reads them): about half of a
# program's size, the more so in the sanitizer build, whose programs and
# modules otherwise take about 15 GB. The objects stay as compiled, so the
# compiler cache is not concerned.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:--compress-debug-sections=zlib" QEV_LINKER_COMPRESSES_DEBUG_SECTIONS)
if(QEV_LINKER_COMPRESSES_DEBUG_SECTIONS)
  add_link_options("LINKER:--compress-debug-sections=zlib")
endif()
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" QEV_LINKER_PACKS_RELATIVE_RELOCATIONS)
if(QEV_LINKER_PACKS_RELATIVE_RELOCATIONS)
  add_link_options("LINKER:-z,pack-relative-relocs")
endif()

# Programs and modules bind every symbol as they load, not at its first call
# (the test "bind_now" checks every program and module of the build).
# JACK's client library cancels its threads asynchronously as a client closes,
# and one of them may be running a callback of ours for the first time: a
# thread cancelled inside the dynamic linker's lookup of a symbol leaves its
# mark that it is inside, and a later thread given the same stack carries that
# mark for its whole life. The next module unloaded then waits for that
# thread to leave a lookup it never makes: the process hung in dlclose.
add_link_options("LINKER:-z,now")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Symbols are hidden unless a declaration exports them (QEV_EXPORT). Unique symbols
# are turned off so that two modules loaded together never merge their static state.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter
                    -fvisibility=hidden -fvisibility-inlines-hidden $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
if(QEV_WERROR)
  add_compile_options(-Werror)
endif()

if(QEV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # g++ 12 under the sanitizers' instrumentation reports std::function's
  # invoker and manager inside std::regex's compiler as maybe uninitialized
  # (std_function.h, a known false positive, in every source that builds a
  # regex). The normal build keeps the warning, with -Werror, for our code.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endif()

if(QEV_SANITIZE_THREAD)
  if(QEV_SANITIZE)
    message(FATAL_ERROR "QEV_SANITIZE and QEV_SANITIZE_THREAD exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  # g++ 12 warns that ThreadSanitizer does not see std::atomic_thread_fence.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
endif()

# The fuzz build (clang only, scripts/fuzz.sh): every target carries the
# fuzzer's coverage instrumentation and the sanitizers, so the fuzz targets see
# all the code they reach; undefined behaviour stops a run like a crash.
option(QEV_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(QEV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QEV_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The list of fuzz targets that scripts/fuzz.sh runs, written anew by each configuration.
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz_targets.txt "")
endif()

# Modules that the kernel loads must resolve their own symbols first, and find
# their neighbours in the folder they stand in.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
