# Project-wide options and compiler settings.

option(QX_WERROR "Treat compiler warnings as errors" OFF)
option(QX_SANITIZE "Build with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QX_TSAN "Build with ThreadSanitizer (exclusive with QX_SANITIZE and QX_FUZZ)" OFF)
option(QX_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(QX_TESTS "Build the unit tests" ON)
option(QX_BENCH "Build the benchmarks" ON)
option(QX_UNITY_TESTS "Compile the sources of each test program in batches" ON)
set(QX_UNITY_BATCH 16 CACHE STRING "Sources per batch of a test program")

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
set(CMAKE_C_STANDARD_REQUIRED ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# ccache unless the caller chose a launcher of its own.
find_program(QX_CCACHE ccache)
if(QX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${QX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QX_CCACHE})
endif()

add_compile_options(-Wall -Wextra)
# A null from operator new must never reach a constructor.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fcheck-new>)
if(QX_WERROR)
  add_compile_options(-Werror)
endif()

# The instrumented trees build at -O1, as the sanitizers recommend: instrumented
# code costs twice as much to compile at -O2. The plain tree keeps -O2, where
# the compiler's flow-based warnings see the most.
if(QX_SANITIZE OR QX_TSAN)
  add_compile_options(-O1)
endif()

if(QX_SANITIZE)
  set(QX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${QX_SANITIZER_FLAGS})
  add_link_options(${QX_SANITIZER_FLAGS})
endif()

if(QX_TSAN)
  if(QX_SANITIZE OR QX_FUZZ)
    message(FATAL_ERROR "QX_TSAN cannot be combined with QX_SANITIZE or QX_FUZZ")
  endif()
  set(QX_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${QX_TSAN_FLAGS})
  add_link_options(${QX_TSAN_FLAGS})
endif()

if(QX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QX_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Undefined behaviour stops the target like a crash, as in the sanitizer tree.
  set(QX_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${QX_FUZZ_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# Library versions of the project's own libraries.
set(QX_LIBRARY_VERSION ${PROJECT_VERSION})
