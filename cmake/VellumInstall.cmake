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
# Two install components: Runtime (programs, shared libraries, desktop files, manuals,
# completion) and Development (headers, static libraries and the .so links, the CMake package,
# the pkg-config file). The Debian package of each is vellum and vellum-dev.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(NOT VELLUM_INSTALL)
  return()
endif()

set(VELLUM_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/vellum-${PROJECT_VERSION_MAJOR})
set(VELLUM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vellum)
set(vellum_icon_sizes 16 32 48 64 128 256)

# ---- the folders ----

# Installed folders are 0755 whatever the umask of the one who installs or packages; files get
# their modes from install() itself (0644, programs and shared libraries 0755). install() makes
# the folders on its way with the installer's umask, so each component first makes the folders
# it installs into (cmake/VellumFolders.cmake). The lists must name every destination below;
# the install tests, run under umask 077, check every installed folder's mode.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
if(NOT WIN32)
  set(vellum_folders_Runtime ${CMAKE_INSTALL_DATADIR}/doc/vellum)
  set(vellum_folders_Development
    ${VELLUM_INCLUDE_ROOT}/vcl ${VELLUM_INCLUDE_ROOT}/vellum ${VELLUM_CMAKE_DIR} ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(BUILD_SHARED_LIBS)
    list(APPEND vellum_folders_Runtime ${CMAKE_INSTALL_LIBDIR})
  endif()
  if(TARGET vellumreg OR TARGET KeyScope OR TARGET Traffic)
    list(APPEND vellum_folders_Runtime ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  if(TARGET vellumreg)
    list(APPEND vellum_folders_Runtime ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  endif()
  if(TARGET KeyScope OR TARGET Traffic)
    list(APPEND vellum_folders_Runtime
      ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size IN LISTS vellum_icon_sizes)
      list(APPEND vellum_folders_Runtime ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
  endif()
  foreach(component Runtime Development)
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
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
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
install(FILES ${PROJECT_SOURCE_DIR}/vellum/Tvellum.h
  DESTINATION ${VELLUM_INCLUDE_ROOT}/vellum COMPONENT Development)

# ---- the CMake package ----

get_target_property(vellum_regapi_type vellum_regapi TYPE)
if(vellum_regapi_type STREQUAL "STATIC_LIBRARY")
  set(VELLUM_STATIC ON)
else()
  set(VELLUM_STATIC OFF)
endif()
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
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellum COMPONENT Runtime)

if(NOT WIN32)
  if(TARGET vellumreg)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/man/vellumreg.1
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/vellumreg
      DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT Runtime)
  endif()
  foreach(program KeyScope Traffic)
    if(TARGET ${program})
      string(TOLOWER ${program} id)
      install(FILES ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
      install(FILES ${PROJECT_SOURCE_DIR}/packaging/desktop/vellum-${id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
      install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/scalable/vellum-${id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Runtime)
      foreach(size IN LISTS vellum_icon_sizes)
        install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${size}/vellum-${id}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT Runtime)
      endforeach()
    endif()
  endforeach()
endif()

# ---- cpack -G DEB ----

set(CPACK_PACKAGE_NAME vellum)
set(CPACK_PACKAGE_VENDOR "the Vellum authors")
set(CPACK_PACKAGE_CONTACT "the Vellum authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vellum)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/VellumStaging.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME vellum)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME vellum-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "${PROJECT_DESCRIPTION}: the libraries and the programs KeyScope, Traffic and vellumreg")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "${PROJECT_DESCRIPTION}: the headers, the CMake package and the pkg-config file")
# The libraries' and programs' own dependencies come from dpkg-shlibdeps; what they load at run
# time besides: Qt's platform plugins to open a window, and the fonts that the forms' metrics
# come from.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
if(TARGET KeyScope OR TARGET Traffic)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
endif()
# The headers go with the libraries of the same version; a static build also needs SQLite's.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "vellum (= ${PROJECT_VERSION})")
if(VELLUM_STATIC AND NOT WIN32)
  string(APPEND CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ", libsqlite3-dev")
endif()
include(CPack)
