# Installs a library as a package that other projects consume:
#   <prefix>/bin      the DLL (Windows)
#   <prefix>/lib      the shared object with its version links (Linux) or the
#                     import library (Windows)
#   <prefix>/include  the public headers
#   <prefix>/lib/cmake/<name>/   find_package(<name>) gives <name>::<name>
#   <prefix>/lib/pkgconfig/<name>.pc
# and gives the library its version: VERSION and SOVERSION on Linux, a
# version resource in the DLL on Windows. (lib stands for CMAKE_INSTALL_LIBDIR.)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
if(WIN32)
  enable_language(RC)
endif()

set(KIT_PACKAGE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/package)

# kit_package(NAME VERSION x.y.z DESCRIPTION text HEADERS file...)
# NAME is a SHARED library target; the package and the pkg-config module carry
# its name. The headers' folder becomes the target's include directory in the
# installed tree.
function(kit_package name)
  cmake_parse_arguments(ARG "" "VERSION;DESCRIPTION" "HEADERS" ${ARGN})
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" matched "${ARG_VERSION}")
  if(NOT matched)
    message(FATAL_ERROR "kit_package(${name}): VERSION must read major.minor.patch")
  endif()
  set(KIT_VERSION ${ARG_VERSION})
  set(KIT_VERSION_MAJOR ${CMAKE_MATCH_1})
  set(KIT_VERSION_MINOR ${CMAKE_MATCH_2})
  set(KIT_VERSION_PATCH ${CMAKE_MATCH_3})
  set(KIT_NAME ${name})
  set(KIT_DESCRIPTION "${ARG_DESCRIPTION}")

  add_library(${name}::${name} ALIAS ${name})
  target_include_directories(${name} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(WIN32)
    # The DLL's name and prefix stay as the target sets them; the version
    # goes into its version resource.
    get_target_property(prefix ${name} PREFIX)
    if(prefix STREQUAL "prefix-NOTFOUND")
      set(prefix "${CMAKE_SHARED_LIBRARY_PREFIX}")
    endif()
    set(KIT_FILE_NAME "${prefix}${name}${CMAKE_SHARED_LIBRARY_SUFFIX}")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
    configure_file(${KIT_PACKAGE_TEMPLATES}/version.rc.in ${rc} @ONLY)
    # Compiled on its own, away from the target's C and C++ warning options.
    add_library(${name}_version OBJECT ${rc})
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${name}_version>)
  else()
    set_target_properties(${name} PROPERTIES VERSION ${KIT_VERSION} SOVERSION ${KIT_VERSION_MAJOR})
  endif()

  install(TARGETS ${name} EXPORT ${name}Targets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${ARG_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
  install(EXPORT ${name}Targets NAMESPACE ${name}:: DESTINATION ${config_dir})
  configure_package_config_file(${KIT_PACKAGE_TEMPLATES}/Config.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/${name}Config.cmake INSTALL_DESTINATION ${config_dir})
  # A newer minor version serves callers written for an older one, as the
  # libraries' own version checks do; the pointer size must match.
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/${name}ConfigVersion.cmake
    VERSION ${KIT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}Config.cmake
                ${CMAKE_CURRENT_BINARY_DIR}/${name}ConfigVersion.cmake
          DESTINATION ${config_dir})

  # The .pc file finds the tree relative to itself, so an installed folder
  # can be moved (the shipped Windows folder is copied as a whole).
  set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(IS_ABSOLUTE "${pc_dir}")
    set(KIT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH up "/${pc_dir}" "/")
    string(REGEX REPLACE "/$" "" up "${up}")
    set(KIT_PC_PREFIX "\${pcfiledir}/${up}")
  endif()
  foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(KIT_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
      set(KIT_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
  endforeach()
  configure_file(${KIT_PACKAGE_TEMPLATES}/library.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc DESTINATION ${pc_dir})
endfunction()
