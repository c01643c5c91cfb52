# What `make install` and the Debian package put where: programs, the driver library with its
# header and pkg-config file, the compatibility libraries, the demo program, desktop entries, icons,
# MIME types, manual pages and the udev rule that gives the logged-in user the boxes.
include(GNUInstallDirs)

set(tavir_programs tavir fixwright tavir-file tavir-boxsim tavir-netboxsim tavir-player)
foreach(program ${tavir_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Installed programs find the libraries beside them whatever the prefix.
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  endif()
endforeach()

# The console's ".xls" reader, a program of its own that only the console starts.
if(TARGET tavir-xls-reader)
  install(TARGETS tavir-xls-reader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tavir)
endif()

# Shared libraries that other programs load or link: versioned, with a SONAME.
foreach(library VxUSBDMX Dualink Sidecar)
  if(TARGET ${library})
    set_target_properties(${library} PROPERTIES VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
                                                SOVERSION ${PROJECT_VERSION_MAJOR})
    install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Unspecified)
  endif()
endforeach()
if(TARGET VxUSBDMX)
  install(FILES ${PROJECT_SOURCE_DIR}/driver/vxusbdmx.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/vxusbdmx.pc.in ${PROJECT_BINARY_DIR}/vxusbdmx.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/vxusbdmx.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

if(TARGET tavir)
  install(FILES ${PROJECT_BINARY_DIR}/share/tavir/demo.shw DESTINATION ${CMAKE_INSTALL_DATADIR}/tavir)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/desktop/tavir.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/console/ui/main/images/program_icon.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME tavir.svg)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/mime/tavir.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
endif()
if(TARGET fixwright)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/desktop/fixwright.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/icons/fixwright.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
# Manual pages, compressed as Debian keeps them.
set(compressed_pages "")
foreach(page tavir fixwright tavir-file tavir-boxsim tavir-netboxsim tavir-player)
  if(TARGET ${page})
    set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(
      OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND sh -c "gzip -9 -n -c '${PROJECT_SOURCE_DIR}/packaging/man/${page}.1' > '${compressed}'"
      DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1
      VERBATIM)
    list(APPEND compressed_pages ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
add_custom_target(tavir_manual_pages ALL DEPENDS ${compressed_pages})
# The player's service units (a user unit and a system unit of one name) and the system unit's
# user; systemd reads them below the prefix's lib/. The package enables none of them.
if(TARGET tavir-player)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/systemd/tavir-player.user.service DESTINATION lib/systemd/user
          RENAME tavir-player.service)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/systemd/tavir-player.system.service DESTINATION lib/systemd/system
          RENAME tavir-player.service)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/systemd/tavir-player.sysusers DESTINATION lib/sysusers.d
          RENAME tavir-player.conf)
endif()
# udev reads its rules below the prefix's lib/, never below a multiarch library folder.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/udev/70-tavir-boxes.rules DESTINATION lib/udev/rules.d)

# The Debian package: `make package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavir)
set(CPACK_PACKAGE_VENDOR "TAVIR")
set(CPACK_PACKAGE_CONTACT "TAVIR maintainers <maintainers@tavir.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DMX512 lighting console with fixture editor and USB-DMX512 driver")
set(CPACK_PACKAGE_DESCRIPTION
    "A PC lighting console for DMX512: faders, scene lists with fades, playback, fixtures, recording and show lists,\n the fixture library editor, the driver library for the USB-DMX512 interface boxes and a simulated box.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, gstreamer1.0-plugins-good, gstreamer1.0-libav, gstreamer1.0-alsa")
# QLC+'s fixture definitions, for Fixwright's import and library browser; nothing needs them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qlcplus-data")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
