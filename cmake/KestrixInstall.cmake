# Install rules (`cmake --install <build dir> [--prefix DIR]`), laid out by
# GNUInstallDirs:
#
#   lib/<arch>/libkestrix_{rpc,communication,api}.a   the library, one archive per layer
#   include/kestrix/{rpc,communication,api}/...        its headers, included as "api/port/KestrixPort.h"
#   lib/<arch>/cmake/Kestrix/                          the package: find_package(Kestrix), Kestrix::kestrix
#   <site dir>/_kestrix*.so, <site dir>/kestrixll/     the module and its package (python/CMakeLists.txt)
include(CMakePackageConfigHelpers)

set(KESTRIX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrix)

# Headers that test for it see the same definition in a caller's sources
# as in the archives.
get_directory_property(kestrix_definitions COMPILE_DEFINITIONS)
if(KESTRIX_CHECK_WAITS IN_LIST kestrix_definitions)
  target_compile_definitions(kestrix INTERFACE $<INSTALL_INTERFACE:KESTRIX_CHECK_WAITS>)
endif()

install(TARGETS kestrix kestrix_api kestrix_communication kestrix_rpc
  EXPORT KestrixTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(layer rpc communication api)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrix/${layer}
    FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT KestrixTargets NAMESPACE Kestrix:: DESTINATION ${KESTRIX_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KestrixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KestrixConfig.cmake
  INSTALL_DESTINATION ${KESTRIX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestrixConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KestrixConfig.cmake ${PROJECT_BINARY_DIR}/KestrixConfigVersion.cmake
  DESTINATION ${KESTRIX_CMAKE_DIR})
