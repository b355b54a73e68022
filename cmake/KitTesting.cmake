# GoogleTest is built from Debian's source package with the current
# toolchain, so the 32-bit, sanitizer and Windows builds all get a matching
# copy. Set KIT_GTEST_SOURCE to another checkout if needed.
set(KIT_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
if(NOT TARGET gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${KIT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/_gtest EXCLUDE_FROM_ALL)
endif()
include(GoogleTest)

# Test programs only through the shipped shared libraries: programs that link
# static copies of the libraries' objects for internal entry points are left
# out, so every library image under test is the one that is installed.
option(KIT_TESTS_SHIPPED_LIBRARIES_ONLY "Only tests that use the libraries through their exports" OFF)

# kit_add_gtest(NAME SOURCES ... LIBS ... [PROPERTIES ...])
# One test program; each of its cases becomes a CTest test, discovered when
# ctest runs (so cross builds run discovery under the emulator).
function(kit_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest gtest_main)
  if(WIN32)
    target_link_options(${name} PRIVATE -static)
  endif()
  kit_warnings(${name})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false array-bounds errors inside std::vector::insert at -O2.
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  set(props ${ARG_PROPERTIES})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} ${props})
endfunction()
