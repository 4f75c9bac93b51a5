# What `cmake --install` puts where, the CMake package and pkg-config file of the library, and the Debian package.
# Programs find their library and data relative to their own location, so an unpacked tree runs anywhere.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DUVRA_APP_ID "org.velkor.Duvra")
set(DUVRA_DATADIR "${CMAKE_INSTALL_DATADIR}/duvra")
set(DUVRA_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/duvra")

# The library: versioned SONAME, its public headers under include/velkor/ (a layer's detail/ folder is internal),
# exported as Velkor::velkor.
target_include_directories(velkor INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS velkor EXPORT VelkorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(DIRECTORY velkor/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velkor COMPONENT development
  FILES_MATCHING PATTERN "*.h" PATTERN "detail" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/velkor/generated/velkor/Version.h
  ${PROJECT_BINARY_DIR}/velkor/generated/velkor/Export.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velkor COMPONENT development)

set(VELKOR_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velkor)
install(EXPORT VelkorTargets NAMESPACE Velkor:: DESTINATION ${VELKOR_CMAKEDIR} COMPONENT development)
configure_package_config_file(cmake/VelkorConfig.cmake.in ${PROJECT_BINARY_DIR}/VelkorConfig.cmake
  INSTALL_DESTINATION ${VELKOR_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VelkorConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VelkorConfig.cmake ${PROJECT_BINARY_DIR}/VelkorConfigVersion.cmake
  DESTINATION ${VELKOR_CMAKEDIR} COMPONENT development)

# pkg-config: the prefix is taken from the .pc file's own place, so a relocated tree still answers right.
file(RELATIVE_PATH VELKOR_PC_TO_PREFIX "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
configure_file(cmake/velkor.pc.in ${PROJECT_BINARY_DIR}/velkor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velkor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# The programs.
file(RELATIVE_PATH DUVRA_BIN_TO_LIB "/p/${CMAKE_INSTALL_BINDIR}" "/p/${CMAKE_INSTALL_LIBDIR}")
foreach(program duvra duvra-cli)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${DUVRA_BIN_TO_LIB}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  endif()
endforeach()

if(DUVRA_BUILD)
  # Desktop integration: entry, file type, icon, AppStream metadata, manual pages.
  configure_file(data/duvra.desktop.in ${PROJECT_BINARY_DIR}/data/${DUVRA_APP_ID}.desktop @ONLY)
  configure_file(data/duvra.metainfo.xml.in ${PROJECT_BINARY_DIR}/data/${DUVRA_APP_ID}.metainfo.xml @ONLY)
  configure_file(data/duvra-mime.xml.in ${PROJECT_BINARY_DIR}/data/${DUVRA_APP_ID}.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/data/${DUVRA_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
  install(FILES ${PROJECT_BINARY_DIR}/data/${DUVRA_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT runtime)
  install(FILES ${PROJECT_BINARY_DIR}/data/${DUVRA_APP_ID}.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT runtime)
  set(icon duvra/ui/resources/icons/duvra.svg)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${DUVRA_APP_ID}.svg COMPONENT runtime)
  # The defaults the program seeds its per-user folder with (it carries them as resources too).
  install(FILES ${icon} duvra/ui/resources/defaults/textures.txt duvra/ui/resources/defaults/models.txt
    duvra/jobs/resources/styles.css DESTINATION ${DUVRA_DATADIR} COMPONENT runtime)
  install(FILES README.md doc/readme.html doc/fixes.html DESTINATION ${DUVRA_DOCDIR} COMPONENT runtime)
  # The licence, in the form Debian reads from every package.
  install(FILES data/copyright DESTINATION ${DUVRA_DOCDIR} COMPONENT runtime)
  install(FILES doc/man/duvra-cli.1 doc/man/duvra.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()

# Debian packages: duvra (the programs, the library's development files), the library on its own
# (libvelkorN, by its SONAME) and the Python module (python3-velkor), so that a script needs neither the
# programs nor Qt.
set(VELKOR_LIB_PACKAGE "libvelkor${PROJECT_VERSION_MAJOR}")
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VELKOR_LIB_PACKAGE} COMPONENT library)
set(CPACK_GENERATOR "DEB")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library runtime development)
set(CPACK_PACKAGE_NAME "duvra")
set(CPACK_PACKAGE_VERSION "${DUVRA_VERSION}")
set(CPACK_PACKAGE_VENDOR "${DUVRA_COMPANY}")
set(CPACK_PACKAGE_CONTACT "Velkor and Duvra developers <duvra@velkor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "symmetric capture-the-flag levels from one half, for Quake III Arena")
set(CPACK_COMPONENT_GROUP_DUVRA_DESCRIPTION
  "symmetric capture-the-flag levels from one half, for Quake III Arena
Duvra merges several mirrored, turned and team-converted copies of a Quake III Arena level into one map, \
keeping textures aligned, and writes an HTML log of every change. It comes as a desktop program (duvra) and a \
command line (duvra-cli), with the C++ headers, CMake package and pkg-config file of the map library Velkor.")
set(CPACK_DEBIAN_DUVRA_PACKAGE_NAME "duvra")
set(CPACK_DEBIAN_DUVRA_PACKAGE_SECTION "games")
# Loaded as plugins, so not found by the dependency scan: the SVG icons and the desktop's window system.
set(CPACK_DEBIAN_DUVRA_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins, ${VELKOR_LIB_PACKAGE} (= ${DUVRA_VERSION})")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "Quake III Arena .map files: the Velkor library
Velkor loads, saves, mirrors, rotates, team-converts and merges Quake III Arena level sources (.map).")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME "${VELKOR_LIB_PACKAGE}")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION "libs")
if(VELKOR_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL ${VELKOR_PYTHON_DEB_COMPONENT})
  string(TOUPPER "${VELKOR_PYTHON_DEB_COMPONENT}" python_component)
  install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-velkor
    COMPONENT ${VELKOR_PYTHON_DEB_COMPONENT} EXCLUDE_FROM_ALL)
  set(CPACK_COMPONENT_${python_component}_DESCRIPTION "Quake III Arena .map files in Python: the velkor package
The Velkor map library's classes for Python 3, with type stubs; numpy reads a map's faces as arrays.")
  set(CPACK_DEBIAN_${python_component}_PACKAGE_NAME "python3-velkor")
  set(CPACK_DEBIAN_${python_component}_PACKAGE_SECTION "python")
  # The module is built for one minor version of the system's Python.
  math(EXPR python_next_minor "${Python_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_${python_component}_PACKAGE_DEPENDS "${VELKOR_LIB_PACKAGE} (= ${DUVRA_VERSION}), \
python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), \
python3 (<< ${Python_VERSION_MAJOR}.${python_next_minor})")
  set(CPACK_DEBIAN_${python_component}_PACKAGE_RECOMMENDS "python3-numpy")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# dpkg-shlibdeps must find libvelkor, which another package of the set holds: in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_INSTALL_LIBDIR};${PROJECT_BINARY_DIR}/velkor")
include(CPack)
cpack_add_component_group(duvra)
cpack_add_component(library)
cpack_add_component(runtime GROUP duvra)
cpack_add_component(development GROUP duvra)
if(VELKOR_PYTHON)
  cpack_add_component(${VELKOR_PYTHON_DEB_COMPONENT})
endif()
