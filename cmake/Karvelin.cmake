# Shared helpers for the project's CMake files.
#
# Every library folder globs its own sources, so adding a file needs no CMake edit.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# karvelin_library(<target> [DIRS <dir>...] [DEPS <lib>...] [PKG <pkg-config module>...])
# A static library of every .cpp under the listed folders (default: the current one).
function(karvelin_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PKG" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  karvelin_take_seams(sources)
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  foreach(pkg IN LISTS ARG_PKG)
    pkg_check_modules(PKG_${pkg} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${target} PUBLIC PkgConfig::PKG_${pkg})
  endforeach()
endfunction()

# Test seams: the hooks by which tests reset a module's state or make its calls fail. They live in
# files named <PREFIX>_Seams.cpp beside the module, and their declarations stand in the module's
# header under KARVELIN_TEST_SEAMS. No library compiles them: karvelin_take_seams takes them out
# of a library's sources, and karvelin_test_seams_library gathers them all into one static
# library built with KARVELIN_TEST_SEAMS, which only test programs link (karvelin_test). A
# program that is no test can neither see nor call a seam, and the libraries are built once.
# The seams library comes first on a test's link line and links nothing itself: a seam the test
# calls is pulled in and finds its module in the libraries the test links anyway.
macro(karvelin_take_seams sources_var)
  set(_karvelin_seams ${${sources_var}})
  list(FILTER _karvelin_seams INCLUDE REGEX "_Seams\\.cpp$")
  list(FILTER ${sources_var} EXCLUDE REGEX "_Seams\\.cpp$")
  set_property(GLOBAL APPEND PROPERTY KARVELIN_SEAM_SOURCES ${_karvelin_seams})
endmacro()

function(karvelin_test_seams_library)
  get_property(seams GLOBAL PROPERTY KARVELIN_SEAM_SOURCES)
  add_library(karvelin_test_seams STATIC ${seams})
  target_include_directories(karvelin_test_seams PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(karvelin_test_seams PUBLIC KARVELIN_TEST_SEAMS)
endfunction()

# karvelin_test(<target> SOURCES <file>... LIBS <lib>...)
# A GoogleTest executable whose cases CTest runs one by one, and once more all together in one
# process, shuffled and twice over (<target>.AllCasesShuffledTwiceInOneProcess): a case that
# leans on what an earlier one left behind in the process fails there. Its log names the seed;
# `<target> --gtest_shuffle --gtest_repeat=2 --gtest_random_seed=N` runs that order again. A case
# that hangs is stopped after ten minutes.
function(karvelin_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE karvelin_test_seams ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    KARVELIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    KARVELIN_CORPUS="${PROJECT_SOURCE_DIR}/../shared/corpus")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "KARVELIN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" TIMEOUT 600)
  add_test(NAME ${target}.AllCasesShuffledTwiceInOneProcess
           COMMAND ${target} --gtest_shuffle --gtest_repeat=2
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${target}.AllCasesShuffledTwiceInOneProcess PROPERTIES
    ENVIRONMENT "KARVELIN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" TIMEOUT 900)
endfunction()

# karvelin_add_subdirs(<dir>...): add the listed sub-folders that have a CMakeLists.txt.
macro(karvelin_add_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()

# karvelin_test_folder(<target> LIBS <lib>...): one test program of every .cpp in this folder
# and its sub-folders.
function(karvelin_test_folder target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    karvelin_test(${target} SOURCES ${sources} LIBS ${ARG_LIBS})
  endif()
endfunction()

# karvelin_optimise(<target>...): -O3 instead of the build type's -O2 in optimised builds (debug
# information kept), for the libraries whose loops were measured faster at -O3: the vectoriser
# and the unrolling pay off on pixel, sample and bit loops and cost little elsewhere.
function(karvelin_optimise)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O3>)
  endforeach()
endfunction()
