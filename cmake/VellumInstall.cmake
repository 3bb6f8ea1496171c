# Installing Vellum: `cmake --install` and `cpack -G DEB`.
#
#   bin/                         KeyScope, Traffic, vellumreg
#   lib/                         libvellum, libvellum_vcl, libvellum_regapi (static by default,
#                                shared with -DBUILD_SHARED_LIBS=ON, SONAME libvellum*.so.1)
#   include/vellum-1/            vcl/*.h and vellum/Tvellum.h, the one include root
#   lib/cmake/Vellum/            find_package(Vellum 1.0) gives Vellum::vellum
#   lib/pkgconfig/vellum.pc      pkg-config --cflags --libs vellum
#   share/applications, share/icons/hicolor, share/man/man1, share/bash-completion
#
# Three install components, one Debian package each (cpack -G DEB):
#   Libraries    the shared libraries                                 libvellum1
#   Programs     the programs, their manuals, desktop files, icons    vellum
#                and completion, the license
#   Development  headers, static libraries and the .so links, the    libvellum-dev
#                CMake package, the pkg-config file
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(NOT VELLUM_INSTALL)
  return()
endif()

set(VELLUM_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/vellum-${PROJECT_VERSION_MAJOR})
set(VELLUM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vellum)
set(vellum_icon_sizes 16 32 48 64 128 256)
get_target_property(vellum_regapi_type vellum_regapi TYPE)
if(vellum_regapi_type STREQUAL "STATIC_LIBRARY")
  set(VELLUM_STATIC ON)
else()
  set(VELLUM_STATIC OFF)
endif()

# ---- the folders ----

# Installed folders are 0755 whatever the umask of the one who installs or packages; files get
# their modes from install() itself (0644, programs 0755, shared libraries 0755 or, where that
# is the platform's custom as on Debian, 0644). install() makes
# the folders on its way with the installer's umask, so each component first makes the folders
# it installs into (cmake/VellumFolders.cmake). The lists must name every destination below;
# the install tests, run under umask 077, check every installed folder's mode.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(vellum_folders_Libraries "")
set(vellum_folders_Programs "")
set(vellum_folders_Development
  ${VELLUM_INCLUDE_ROOT}/vcl ${VELLUM_INCLUDE_ROOT}/vcl/regapi ${VELLUM_INCLUDE_ROOT}/vellum
  ${VELLUM_CMAKE_DIR} ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(NOT VELLUM_STATIC)
  list(APPEND vellum_folders_Libraries ${CMAKE_INSTALL_LIBDIR})
endif()
# The license goes with the programs, or with the headers where no program is built.
if(TARGET vellumreg OR TARGET KeyScope OR TARGET Traffic)
  set(vellum_license_component Programs)
  list(APPEND vellum_folders_Programs ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1)
else()
  set(vellum_license_component Development)
endif()
list(APPEND vellum_folders_${vellum_license_component} ${CMAKE_INSTALL_DATADIR}/doc/vellum)
if(TARGET vellumreg)
  list(APPEND vellum_folders_Programs ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
if(TARGET KeyScope OR TARGET Traffic)
  list(APPEND vellum_folders_Programs
    ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size IN LISTS vellum_icon_sizes)
    list(APPEND vellum_folders_Programs ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
if(NOT WIN32)
  foreach(component Libraries Programs Development)
    install(CODE "set(vellum_folders [==[${vellum_folders_${component}}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/VellumFolders.cmake]==])" COMPONENT ${component})
  endforeach()
endif()

# ---- the libraries ----

# The component (vellum), the class library's core (vcl_core) and the registry API
# (vellum_regapi: the embedded store, or the Win32 registry on Windows). Installed names carry
# the project's name; the versions give the shared libraries their SONAME.
set(vellum_installed_libraries vellum vcl_core vellum_regapi)
set_target_properties(vcl_core PROPERTIES OUTPUT_NAME vellum_vcl EXPORT_NAME vcl_core)
set_target_properties(vellum_regapi PROPERTIES EXPORT_NAME regapi)
set_target_properties(vellum_options PROPERTIES EXPORT_NAME options)
foreach(lib IN LISTS vellum_installed_libraries)
  set_target_properties(${lib} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    # A DLL exports what a shared object on Linux exports: every symbol of the library.
    WINDOWS_EXPORT_ALL_SYMBOLS ON)
endforeach()
target_include_directories(vellum_options INTERFACE $<INSTALL_INTERFACE:${VELLUM_INCLUDE_ROOT}>)

install(TARGETS vellum_options ${vellum_installed_libraries} EXPORT VellumTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Libraries
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Libraries NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)

# The public headers: the class library's core and the component. (The GUI half of the class
# library is the programs' own and is not installed.)
install(FILES
    ${PROJECT_SOURCE_DIR}/vcl/Classes.h
    ${PROJECT_SOURCE_DIR}/vcl/Filer.h
    ${PROJECT_SOURCE_DIR}/vcl/Graphics.h
    ${PROJECT_SOURCE_DIR}/vcl/Placement.h
    ${PROJECT_SOURCE_DIR}/vcl/RegApi.h
    ${PROJECT_SOURCE_DIR}/vcl/Registry.h
    ${PROJECT_SOURCE_DIR}/vcl/SysUtils.h
  DESTINATION ${VELLUM_INCLUDE_ROOT}/vcl COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/vcl/regapi/RegApi.h
  DESTINATION ${VELLUM_INCLUDE_ROOT}/vcl/regapi COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/vellum/Tvellum.h
  DESTINATION ${VELLUM_INCLUDE_ROOT}/vellum COMPONENT Development)

# ---- the CMake package ----

install(EXPORT VellumTargets NAMESPACE Vellum:: DESTINATION ${VELLUM_CMAKE_DIR} COMPONENT Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/VellumConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/VellumConfig.cmake
  INSTALL_DESTINATION ${VELLUM_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/VellumConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/VellumConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/VellumConfigVersion.cmake
  DESTINATION ${VELLUM_CMAKE_DIR} COMPONENT Development)

# ---- the pkg-config file ----

# The prefix is found from the file's own place, so that the file stays right wherever the
# tree is installed (cmake --install --prefix, a package's staging folder).
file(RELATIVE_PATH vellum_pc_up ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" vellum_pc_up "${vellum_pc_up}")
set(VELLUM_PC_PREFIX "\${pcfiledir}/${vellum_pc_up}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(VELLUM_PC_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(VELLUM_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(VELLUM_PC_INCLUDE_ROOT "\${includedir}/vellum-${PROJECT_VERSION_MAJOR}")
if(WIN32)
  set(VELLUM_PC_REQUIRES_PRIVATE "")
  set(VELLUM_PC_LIBS_PRIVATE "-ladvapi32")
else()
  set(VELLUM_PC_REQUIRES_PRIVATE "sqlite3")
  set(VELLUM_PC_LIBS_PRIVATE "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/vellum.pc.in ${PROJECT_BINARY_DIR}/packaging/vellum.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/vellum.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

# ---- the programs and what the desktop knows of them ----

# Installed programs find the libraries beside them when Vellum is installed anywhere but the
# system's own prefix.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(vellum_program_rpath "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()
foreach(program vellumreg KeyScope Traffic)
  if(TARGET ${program})
    if(vellum_program_rpath)
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "${vellum_program_rpath}")
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Programs)
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellum
  COMPONENT ${vellum_license_component})

if(NOT WIN32)
  if(TARGET vellumreg)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/man/vellumreg.1
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Programs)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/vellumreg
      DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT Programs)
  endif()
  # The AppStream metainfo names its screenshots by address: the README's pictures where the
  # project publishes its tree (docs/ below the homepage). The components' ids are that
  # homepage's domain reversed; the release date is the Debian changelog's.
  set(VELLUM_HOMEPAGE_URL "https://vellum.invalid/" CACHE STRING
    "Where the project's tree is published, ending in /: the homepage, above docs/")
  string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" vellum_homepage_host "${VELLUM_HOMEPAGE_URL}")
  string(REPLACE "." ";" vellum_homepage_host "${vellum_homepage_host}")
  list(REVERSE vellum_homepage_host)
  list(JOIN vellum_homepage_host "." VELLUM_APPSTREAM_ID_PREFIX)
  set(VELLUM_RELEASE_DATE 2027-01-03)
  foreach(program KeyScope Traffic)
    if(TARGET ${program})
      string(TOLOWER ${program} id)
      configure_file(${PROJECT_SOURCE_DIR}/packaging/metainfo/vellum-${id}.metainfo.xml.in
        ${PROJECT_BINARY_DIR}/packaging/metainfo/${VELLUM_APPSTREAM_ID_PREFIX}.${id}.metainfo.xml @ONLY)
      install(FILES ${PROJECT_BINARY_DIR}/packaging/metainfo/${VELLUM_APPSTREAM_ID_PREFIX}.${id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Programs)
      install(FILES ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Programs)
      install(FILES ${PROJECT_SOURCE_DIR}/packaging/desktop/vellum-${id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Programs)
      install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/scalable/vellum-${id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Programs)
      foreach(size IN LISTS vellum_icon_sizes)
        install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${size}/vellum-${id}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT Programs)
      endforeach()
    endif()
  endforeach()
endif()

# ---- cpack -G DEB ----

# What the Debian packages hold besides the installed files (the copyright file, the Debian
# changelog, lintian's overrides), and the compressed manuals, is added to cpack's staging tree
# by cmake/VellumStaging.cmake: `cmake --install` stays the plain upstream install.
set(VELLUM_PACKAGE_MAINTAINER "Vellum maintainers <maintainers@vellum.invalid>" CACHE STRING
  "The Maintainer of the Debian packages, as Name <address>: whoever builds and signs them")
set(VELLUM_DEBIAN_REVISION 1 CACHE STRING "The Debian revision of the packages' version")
set(vellum_deb_version ${PROJECT_VERSION}-${VELLUM_DEBIAN_REVISION})
set(vellum_deb_soname_package libvellum${PROJECT_VERSION_MAJOR})

# The machine-readable copyright file: the project's LICENSE, its notice as the Copyright field.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE vellum_license_lines)
list(POP_FRONT vellum_license_lines vellum_license_title)
set(vellum_copyright "")
set(vellum_license_text "")
foreach(line IN LISTS vellum_license_lines)
  if(NOT vellum_copyright AND line MATCHES "^Copyright \\(c\\) (.+)$")
    set(vellum_copyright "${CMAKE_MATCH_1}")
  elseif(vellum_copyright)
    if(line STREQUAL "")
      string(APPEND vellum_license_text "\n .")
    else()
      string(APPEND vellum_license_text "\n ${line}")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^\n \\." "" vellum_license_text "${vellum_license_text}")
if(NOT vellum_license_title STREQUAL "MIT License" OR NOT vellum_copyright)
  message(FATAL_ERROR "LICENSE is no longer the MIT license with one copyright line: "
    "packaging/debian/copyright.in must name its license")
endif()
set(VELLUM_DEBIAN_COPYRIGHT "${vellum_copyright}")
set(VELLUM_DEBIAN_LICENSE_TEXT "${vellum_license_text}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
  ${PROJECT_BINARY_DIR}/packaging/debian/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
  ${PROJECT_BINARY_DIR}/packaging/debian/changelog @ONLY)

set(CPACK_PACKAGE_NAME vellum)
set(CPACK_PACKAGE_VENDOR "the Vellum authors")
set(CPACK_PACKAGE_CONTACT "${VELLUM_PACKAGE_MAINTAINER}")
# Debian's synopsis: no article, lower case; each package's description says what it holds.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "settings-store component for C++ desktop programs")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vellum)
set(CPACK_COMPONENTS_ALL Programs Development)
if(NOT VELLUM_STATIC)
  list(PREPEND CPACK_COMPONENTS_ALL Libraries)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/VellumStaging.cmake)
set(CPACK_VELLUM_DEBIAN_FILES ${PROJECT_BINARY_DIR}/packaging/debian)
set(CPACK_VELLUM_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELLUM_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME ${vellum_deb_soname_package})
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME vellum)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvellum-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_LIBRARIES_DESCRIPTION
  "Vellum keeps a program's settings as registry values, in one store that serves\n"
  "every program of its user at once. This package holds the shared libraries:\n"
  "the component (libvellum), the class library's core (libvellum_vcl) and the\n"
  "registry API with its embedded store (libvellum_regapi).")
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "Vellum keeps a program's settings as registry values. This package holds the\n"
  "command-line registry tool vellumreg and the programs KeyScope and Traffic,\n"
  "with their manuals, desktop files and icons.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Vellum keeps a program's settings as registry values. This package holds what\n"
  "a program needs to build with it: the C++20 headers, the CMake package\n"
  "(find_package(Vellum)) and the pkg-config file (vellum.pc).")
string(REPLACE ";" "" CPACK_COMPONENT_LIBRARIES_DESCRIPTION "${CPACK_COMPONENT_LIBRARIES_DESCRIPTION}")
string(REPLACE ";" "" CPACK_COMPONENT_PROGRAMS_DESCRIPTION "${CPACK_COMPONENT_PROGRAMS_DESCRIPTION}")
string(REPLACE ";" "" CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "${CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION}")

# The packages' own dependencies come from dpkg-shlibdeps; the shared libraries' package gets a
# shlibs file and, through cpack, the ldconfig calls. The programs link the libraries of the
# package beside them (found in its staging tree) and depend on that exact version; what they
# load at run time besides: Qt's platform plugins to open a window, and the fonts that the forms'
# metrics come from.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(vellum_programs_depends "")
if(NOT VELLUM_STATIC)
  # dpkg-shlibdeps runs in the staging tree of the package it looks at; the Debian generator
  # stages under the prefix /usr.
  if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../Libraries${CMAKE_INSTALL_LIBDIR})
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../Libraries/usr/${CMAKE_INSTALL_LIBDIR})
  endif()
  list(APPEND vellum_programs_depends "${vellum_deb_soname_package} (= ${vellum_deb_version})")
endif()
if(TARGET KeyScope OR TARGET Traffic)
  list(APPEND vellum_programs_depends qt6-qpa-plugins fonts-liberation)
endif()
list(JOIN vellum_programs_depends ", " CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS)
# The headers go with the libraries of the same version; a static build needs SQLite's.
if(NOT VELLUM_STATIC)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${vellum_deb_soname_package} (= ${vellum_deb_version})")
elseif(NOT WIN32)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libsqlite3-dev")
endif()
include(CPack)
