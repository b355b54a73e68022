# Real RADIUS peers for tests: a private FreeRADIUS server on 127.0.0.1.
#
#   include(${PROJECT_SOURCE_DIR}/tests/peers/peers.cmake)
#   kit_radius_fixture(NAME AUTH_PORT SECRET [ENV_PREFIX prefix] [STRICT])
#   kit_radius_attach(FIXTURES name... [TESTS test...] [GTEST target...])
#
# kit_radius_fixture adds two CTest tests that run radius-server.sh with bash
# on the build machine (also in cross builds whose test programs run under
# qemu-i386 or wine64: the script never runs under the emulator):
#   ${NAME}_start  FIXTURES_SETUP ${NAME}: writes the configuration into
#                  ${CMAKE_CURRENT_BINARY_DIR}/${NAME} and starts the server
#                  (authentication on AUTH_PORT, accounting on AUTH_PORT+1)
#   ${NAME}_stop   FIXTURES_CLEANUP ${NAME}: stops it (also after failures)
# Give every fixture of the build its own port pair. STRICT starts the server
# in radius-server.sh's strict mode: every Access-Request must carry a
# Message-Authenticator (others are dropped) and every reply carries one.
#
# Users of the server (freeradius/users): alice/alicepw is accepted with
# Reply-Message "Hello alice", Session-Timeout 3600, Framed-IP-Address
# 10.11.12.13 and Cisco-AVPair "shell:priv-lvl=15" (vendor 9, type 1), in
# this order; bob is always rejected; user00..user15 with pass00..pass15 get
# Reply-Message "Hello userNN" and Session-Timeout 1000+NN. Every reject
# (wrong password included) carries no attributes.
#
# The test program learns where the server is from its environment:
#   <prefix>HOST       127.0.0.1
#   <prefix>AUTH_PORT  AUTH_PORT
#   <prefix>ACCT_PORT  AUTH_PORT + 1
#   <prefix>SECRET     SECRET
#   <prefix>DETAIL     the accounting detail file the server appends to
#   <prefix>WORKDIR    the server's work folder (radiusd.log is there)
# The prefix is RADIUS_ unless ENV_PREFIX gives another one (a test that
# talks to two servers at once gives the second one e.g. RADIUS_BACKUP_).
# The same list of VAR=VALUE is also left in ${NAME}_ENVIRONMENT.
#
# kit_radius_attach makes tests use fixtures: it sets FIXTURES_REQUIRED to
# the FIXTURES listed (list every fixture the tests need there, also others)
# and adds the fixtures' variables to the tests' environment
# (ENVIRONMENT_MODIFICATION, so an ENVIRONMENT of their own stays).
#   TESTS  tests made with add_test
#   GTEST  GoogleTest programs registered with gtest_discover_tests (or
#          kit_add_gtest) in the same folder, called after that registration;
#          their cases get the properties when ctest discovers them. (An
#          ENVIRONMENT with several variables cannot be passed through the
#          PROPERTIES of gtest_discover_tests: the list is split on the way.)
#
# Example:
#   kit_radius_fixture(radius_engine 28410 s3cret)
#   kit_add_gtest(engine_tests SOURCES ... LIBS radlink)
#   kit_radius_attach(FIXTURES radius_engine GTEST engine_tests)
#   add_test(NAME send_example COMMAND radlink-send ...)
#   kit_radius_attach(FIXTURES radius_engine TESTS send_example)
#
# The fixture tests themselves read RADIUS_FIXTURE_DEBUG=1 (server started
# with -X, full debug log) from the environment ctest runs in.
include_guard(GLOBAL)

set(KIT_PEERS_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "tests/peers folder")
find_program(KIT_BASH bash NO_CMAKE_FIND_ROOT_PATH)
if(NOT KIT_BASH)
  message(FATAL_ERROR "bash not found: the RADIUS test fixture needs it")
endif()

function(kit_radius_fixture name auth_port secret)
  cmake_parse_arguments(ARG "STRICT" "ENV_PREFIX" "" ${ARGN})
  if(NOT auth_port MATCHES "^[0-9]+$" OR auth_port LESS 1024 OR auth_port GREATER 65534)
    message(FATAL_ERROR "kit_radius_fixture(${name}): AUTH_PORT must be 1024..65534")
  endif()
  if(secret STREQUAL "" OR secret MATCHES ";")
    message(FATAL_ERROR "kit_radius_fixture(${name}): SECRET must be non-empty, without ';'")
  endif()
  set(prefix RADIUS_)
  if(DEFINED ARG_ENV_PREFIX)
    set(prefix ${ARG_ENV_PREFIX})
  endif()
  math(EXPR acct_port "${auth_port} + 1")
  set(workdir "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(script "${KIT_PEERS_DIR}/radius-server.sh")

  set(mode)
  if(ARG_STRICT)
    set(mode strict)
  endif()
  add_test(NAME ${name}_start
           COMMAND ${KIT_BASH} ${script} start ${workdir} ${auth_port} ${secret} ${mode})
  add_test(NAME ${name}_stop COMMAND ${KIT_BASH} ${script} stop ${workdir})
  set_tests_properties(${name}_start PROPERTIES FIXTURES_SETUP ${name} TIMEOUT 30 LABELS peers)
  set_tests_properties(${name}_stop PROPERTIES FIXTURES_CLEANUP ${name} TIMEOUT 30 LABELS peers)

  set(env
    "${prefix}HOST=127.0.0.1"
    "${prefix}AUTH_PORT=${auth_port}"
    "${prefix}ACCT_PORT=${acct_port}"
    "${prefix}SECRET=${secret}"
    "${prefix}DETAIL=${workdir}/log/detail"
    "${prefix}WORKDIR=${workdir}")
  set(${name}_ENVIRONMENT "${env}" PARENT_SCOPE)
  set_property(GLOBAL PROPERTY KIT_RADIUS_ENV_${name} "${env}")
endfunction()

function(kit_radius_attach)
  cmake_parse_arguments(ARG "" "" "FIXTURES;TESTS;GTEST" ${ARGN})
  if(NOT ARG_FIXTURES OR (NOT ARG_TESTS AND NOT ARG_GTEST) OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "usage: kit_radius_attach(FIXTURES name... [TESTS test...] [GTEST target...])")
  endif()
  set(mods "")
  foreach(fixture IN LISTS ARG_FIXTURES)
    get_property(env GLOBAL PROPERTY KIT_RADIUS_ENV_${fixture})
    foreach(pair IN LISTS env)
      string(REGEX REPLACE "^([^=]*)=(.*)$" "\\1=set:\\2" mod "${pair}")
      list(APPEND mods "${mod}")
    endforeach()
  endforeach()

  foreach(test IN LISTS ARG_TESTS)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${ARG_FIXTURES})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${mods})
  endforeach()

  # Discovered cases exist only when ctest runs: a file included after the
  # discovery file sets their properties from the list it leaves behind.
  foreach(target IN LISTS ARG_GTEST)
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_radius_fixtures.cmake")
    file(WRITE "${file}"
      "if(${target}_TESTS)\n"
      "  set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
      "    FIXTURES_REQUIRED [==[${ARG_FIXTURES}]==]\n"
      "    ENVIRONMENT_MODIFICATION [==[${mods}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
  endforeach()
endfunction()
