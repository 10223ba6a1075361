# What `cmake --install` puts where, the device-library SDK (pkg-config file
# and CMake package) and the Debian package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BIDI_DEVICE_DIR ${CMAKE_INSTALL_LIBDIR}/bidi/devices)
foreach(tool bidi-server bidictl bidi-ppd)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET vxipp)
  install(TARGETS vxipp LIBRARY DESTINATION ${BIDI_DEVICE_DIR})
endif()
if(TARGET vxsim)
  install(TARGETS vxsim LIBRARY DESTINATION ${BIDI_DEVICE_DIR})
  # The sample printer beside the library, its default configuration.
  install(FILES ${PROJECT_SOURCE_DIR}/tests/fixtures/sim/printer.conf DESTINATION ${BIDI_DEVICE_DIR}
          RENAME vxsim.conf)
  install(FILES ${PROJECT_SOURCE_DIR}/tests/fixtures/sim/printer.ppd DESTINATION ${BIDI_DEVICE_DIR})
endif()

# The SDK: one header, an INTERFACE target for CMake, a .pc for pkg-config.
add_library(vxdevice INTERFACE)
add_library(vxdevice::vxdevice ALIAS vxdevice)
target_include_directories(vxdevice INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(vxdevice INTERFACE cxx_std_17)
install(TARGETS vxdevice EXPORT vxdeviceTargets)
install(FILES ${PROJECT_SOURCE_DIR}/include/vxdevice/vxdevice.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vxdevice)
set(bidi_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vxdevice)
install(EXPORT vxdeviceTargets NAMESPACE vxdevice:: DESTINATION ${bidi_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/dist/vxdeviceConfig.cmake.in
  ${PROJECT_BINARY_DIR}/dist/vxdeviceConfig.cmake INSTALL_DESTINATION ${bidi_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/dist/vxdeviceConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/dist/vxdeviceConfig.cmake
              ${PROJECT_BINARY_DIR}/dist/vxdeviceConfigVersion.cmake
        DESTINATION ${bidi_cmake_dir})
# The .pc names the prefix relative to itself, so an installed tree may move.
set(bidi_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}/${bidi_pc_dir}
           OUTPUT_VARIABLE BIDI_PC_TO_PREFIX)
string(REGEX REPLACE "/$" "" BIDI_PC_TO_PREFIX "${BIDI_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/dist/vxdevice.pc.in ${PROJECT_BINARY_DIR}/dist/vxdevice.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dist/vxdevice.pc DESTINATION ${bidi_pc_dir})

# systemd user units and bash completions.
# The service names bidi-server by the prefix given at install time.
install(CODE "
  set(BIDI_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/dist/systemd/bidi-server@.service.in\"
                 \"${PROJECT_BINARY_DIR}/dist/bidi-server@.service\" @ONLY)")
install(FILES ${PROJECT_SOURCE_DIR}/dist/systemd/bidi-server@.socket
              ${PROJECT_BINARY_DIR}/dist/bidi-server@.service
        DESTINATION lib/systemd/user)
install(FILES ${PROJECT_SOURCE_DIR}/dist/bash-completion/bidictl
              ${PROJECT_SOURCE_DIR}/dist/bash-completion/bidi-ppd
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

add_subdirectory(${PROJECT_SOURCE_DIR}/man ${PROJECT_BINARY_DIR}/man)

# cpack -G DEB in the build folder makes the package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bidi-server)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "bidi maintainers <bidi@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bidirectional-communication server for printer drivers")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
