# Builds the Debian packages from the shared build (cpack -G DEB) and checks them without
# installing anything on this machine: the modes of their files, their file lists, their
# declared dependencies, what lintian says of them, and that the unpacked files work together
# (vellumreg runs on the unpacked libraries, a program builds with the unpacked -dev package's
# pkg-config file alone).
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

expect_umask()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(WHAT "cpack -G DEB" COMMAND ${CMAKE_COMMAND} -E chdir ${BUILD} cpack -G DEB -B ${WORK})
set(version 1.0.0-1)
set(packages libvellum1 vellum libvellum-dev)
foreach(package IN LISTS packages)
  file(GLOB deb_${package} ${WORK}/${package}_${version}_*.deb)
  if(NOT deb_${package})
    file(GLOB made ${WORK}/*.deb)
    message(FATAL_ERROR "expected ${package}_${version}_ARCH.deb, cpack made: ${made}")
  endif()
  run(WHAT "dpkg-deb -c" OUTPUT listing COMMAND dpkg-deb -c ${deb_${package}})
  expect_modes(${package} "${listing}" rw-r--r--)  # Debian's shared libraries are not executable
endforeach()

# The paths in a package, one a line, without the leading "./" and without folders.
function(package_files deb out)
  run(WHAT "dpkg-deb -c" OUTPUT listing COMMAND dpkg-deb -c ${deb})
  string(REPLACE "\n" ";" lines "${listing}")
  set(files "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[-l][^ ]* .* \\./([^ ]+[^/])( -> .*)?$")
      list(APPEND files ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(expect_files package files)
  foreach(pattern IN LISTS ARGN)
    set(found OFF)
    foreach(file IN LISTS files)
      if(file MATCHES "^${pattern}$")
        set(found ON)
      endif()
    endforeach()
    if(NOT found)
      string(REPLACE ";" "\n  " shown "${files}")
      message(FATAL_ERROR "${package} has no file matching ${pattern}; it holds:\n  ${shown}")
    endif()
  endforeach()
endfunction()

function(expect_no_files package files)
  foreach(pattern IN LISTS ARGN)
    foreach(file IN LISTS files)
      if(file MATCHES "${pattern}")
        message(FATAL_ERROR "${package} holds ${file}, which belongs to another package")
      endif()
    endforeach()
  endforeach()
endfunction()

set(lib "usr/lib/([a-z0-9_]+-linux-gnu/)?")
foreach(package IN LISTS packages)
  package_files(${deb_${package}} files_${package})
  # What Debian asks of every package: the copyright file and the Debian changelog.
  expect_files(${package} "${files_${package}}"
    usr/share/doc/${package}/copyright usr/share/doc/${package}/changelog\\.Debian\\.gz)
endforeach()

expect_files(libvellum1 "${files_libvellum1}"
  ${lib}libvellum\\.so\\.1 ${lib}libvellum\\.so\\.1\\.0\\.0
  ${lib}libvellum_vcl\\.so\\.1 ${lib}libvellum_vcl\\.so\\.1\\.0\\.0
  ${lib}libvellum_regapi\\.so\\.1 ${lib}libvellum_regapi\\.so\\.1\\.0\\.0)
expect_no_files(libvellum1 "${files_libvellum1}" "^usr/bin/" "^usr/include/" "\\.so$" "/cmake/" "/man/")

expect_files(vellum "${files_vellum}"
  usr/bin/KeyScope usr/bin/Traffic usr/bin/vellumreg
  usr/share/applications/vellum-keyscope\\.desktop usr/share/applications/vellum-traffic\\.desktop
  usr/share/metainfo/[a-z.]+\\.keyscope\\.metainfo\\.xml usr/share/metainfo/[a-z.]+\\.traffic\\.metainfo\\.xml
  usr/share/icons/hicolor/scalable/apps/vellum-keyscope\\.svg
  usr/share/icons/hicolor/48x48/apps/vellum-traffic\\.png
  usr/share/man/man1/vellumreg\\.1\\.gz usr/share/man/man1/KeyScope\\.1\\.gz usr/share/man/man1/Traffic\\.1\\.gz
  usr/share/bash-completion/completions/vellumreg)
expect_no_files(vellum "${files_vellum}" "^usr/lib/" "^usr/include/" "/man1/[^/]*\\.1$")

expect_files(libvellum-dev "${files_libvellum-dev}"
  usr/include/vellum-1/vellum/Tvellum\\.h usr/include/vellum-1/vcl/Registry\\.h
  ${lib}libvellum\\.so ${lib}libvellum_vcl\\.so ${lib}libvellum_regapi\\.so
  ${lib}cmake/Vellum/VellumConfig\\.cmake ${lib}cmake/Vellum/VellumTargets\\.cmake
  ${lib}pkgconfig/vellum\\.pc)
expect_no_files(libvellum-dev "${files_libvellum-dev}" "^usr/bin/" "\\.so\\.1")

# What the packages declare they need.
function(expect_depends package)
  run(WHAT "dpkg-deb -f" OUTPUT depends COMMAND dpkg-deb -f ${deb_${package}} Depends)
  foreach(dependency IN LISTS ARGN)
    if(NOT depends MATCHES "(^|, )${dependency}( |,|$)")
      message(FATAL_ERROR "${package} does not depend on ${dependency}: Depends: ${depends}")
    endif()
  endforeach()
  set(depends_${package} "${depends}" PARENT_SCOPE)
endfunction()
expect_depends(libvellum1 libsqlite3-0 libstdc\\+\\+6)
expect_depends(vellum "libvellum1 \\(= 1\\.0\\.0-1\\)" libqt6widgets6 qt6-qpa-plugins fonts-liberation libstdc\\+\\+6)
expect_depends(libvellum-dev "libvellum1 \\(= 1\\.0\\.0-1\\)")

# lintian finds nothing to warn of, and each of the overrides still silences something.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is not installed (scripts/deps.sh installs it with the test packages)")
endif()
run(WHAT "lintian" OUTPUT lintian COMMAND ${LINTIAN} --display-info --fail-on error,warning
    ${deb_libvellum1} ${deb_vellum} ${deb_libvellum-dev})
if(lintian MATCHES "(unused|mismatched)-override[^\n]*")
  message(FATAL_ERROR "lintian: ${CMAKE_MATCH_0}:\n${lintian}")
endif()

# The unpacked packages work together.
set(root ${WORK}/root)
foreach(package IN LISTS packages)
  run(WHAT "unpacking ${package}" COMMAND dpkg-deb -x ${deb_${package}} ${root})
endforeach()
# What a software centre reads of the programs: the metainfo files, the desktop files they
# launch and the icons, as AppStream's own validator checks them in the unpacked tree (with no
# network: the screenshots' addresses are checked for their form only). Infos pass; the
# default address's reversed domain is not a registered one.
find_program(APPSTREAMCLI appstreamcli)
if(NOT APPSTREAMCLI)
  message(FATAL_ERROR "appstreamcli is not installed (scripts/deps.sh installs it with the test packages)")
endif()
run(WHAT "appstreamcli validate-tree" OUTPUT appstream
    COMMAND ${APPSTREAMCLI} validate-tree --no-net --explain ${root})
file(GLOB metainfo ${root}/usr/share/metainfo/*.metainfo.xml)
list(LENGTH metainfo metainfo_count)
if(NOT metainfo_count EQUAL 2)
  message(FATAL_ERROR "expected the metainfo of KeyScope and Traffic, found: ${metainfo}")
endif()
foreach(file IN LISTS metainfo)
  run(WHAT "appstreamcli validate ${file}" OUTPUT validated
      COMMAND ${APPSTREAMCLI} validate --no-net --explain ${file})
  string(APPEND appstream "${validated}")
  # Every screenshot is an address of a README picture that exists in docs/.
  file(READ ${file} xml)
  string(REGEX MATCHALL "<image>[^<]*</image>" images "${xml}")
  if(NOT images)
    message(FATAL_ERROR "${file} names no screenshot")
  endif()
  foreach(image IN LISTS images)
    if(NOT image MATCHES "^<image>https://[^<]+/docs/([a-z0-9-]+\\.png)</image>$")
      message(FATAL_ERROR "${file}: ${image} is no address of a picture in docs/")
    endif()
    if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/../../docs/${CMAKE_MATCH_1})
      message(FATAL_ERROR "${file}: docs/${CMAKE_MATCH_1} does not exist")
    endif()
  endforeach()
endforeach()
if(appstream MATCHES "(^|\n)[EW]: [^\n]*")
  message(FATAL_ERROR "appstreamcli: ${CMAKE_MATCH_0}:\n${appstream}")
endif()

file(GLOB_RECURSE pc_file ${root}/usr/lib/*/vellum.pc)
if(NOT pc_file)
  file(GLOB_RECURSE pc_file ${root}/usr/lib/vellum.pc)
endif()
get_filename_component(pkgconfig_dir ${pc_file} DIRECTORY)
get_filename_component(libdir ${pkgconfig_dir} DIRECTORY)
set(ENV{LD_LIBRARY_PATH} ${libdir})
set(ENV{VELLUM_REGISTRY} ${WORK}/registry.db)
run(WHAT "the packaged vellumreg" COMMAND ${root}/usr/bin/vellumreg add "HKCU\\Software\\Packaged" -v Packaged -d yes)
set(ENV{PKG_CONFIG_PATH} ${pkgconfig_dir})
run(WHAT "pkg-config" OUTPUT flags COMMAND pkg-config --cflags --libs vellum)
separate_arguments(flags UNIX_COMMAND "${flags}")
get_filename_component(main ${CMAKE_CURRENT_LIST_DIR}/../consumer/main.cpp ABSOLUTE)
run(WHAT "building a program with the packaged headers and libraries"
    COMMAND c++ ${main} ${flags} -o ${WORK}/consumer)
run(WHAT "the program built with the packages" COMMAND ${WORK}/consumer)

foreach(package IN LISTS packages)
  string(REPLACE ";" "\n  " shown "${files_${package}}")
  message(STATUS "${package} (Depends: ${depends_${package}}):\n  ${shown}")
endforeach()
message(STATUS "lintian:\n${lintian}")
message(STATUS "appstreamcli:\n${appstream}")
