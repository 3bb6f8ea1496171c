# Builds the Debian packages from the shared build (cpack -G DEB) and checks them without
# installing anything on this machine: their file lists, their declared dependencies, and that
# the unpacked files work together (vellumreg runs on the unpacked libraries, a program builds
# with the unpacked -dev package's pkg-config file).
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

expect_umask()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(WHAT "cpack -G DEB" COMMAND ${CMAKE_COMMAND} -E chdir ${BUILD} cpack -G DEB -B ${WORK})
file(GLOB runtime_deb ${WORK}/vellum_1.0.0_*.deb)
file(GLOB dev_deb ${WORK}/vellum-dev_1.0.0_*.deb)
if(NOT runtime_deb OR NOT dev_deb)
  file(GLOB made ${WORK}/*.deb)
  message(FATAL_ERROR "expected vellum_1.0.0_ARCH.deb and vellum-dev_1.0.0_ARCH.deb, cpack made: ${made}")
endif()

foreach(deb ${runtime_deb} ${dev_deb})
  get_filename_component(name ${deb} NAME)
  run(WHAT "dpkg-deb -c" OUTPUT listing COMMAND dpkg-deb -c ${deb})
  expect_modes(${name} "${listing}" rw-r--r--)  # Debian's shared libraries are not executable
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
        message(FATAL_ERROR "${package} holds ${file}, which belongs to the other package")
      endif()
    endforeach()
  endforeach()
endfunction()

set(lib "usr/lib/([a-z0-9_]+-linux-gnu/)?")
package_files(${runtime_deb} runtime_files)
expect_files(vellum "${runtime_files}"
  usr/bin/KeyScope usr/bin/Traffic usr/bin/vellumreg
  ${lib}libvellum\\.so\\.1 ${lib}libvellum\\.so\\.1\\.0\\.0
  ${lib}libvellum_vcl\\.so\\.1\\.0\\.0 ${lib}libvellum_regapi\\.so\\.1\\.0\\.0
  usr/share/applications/vellum-keyscope\\.desktop usr/share/applications/vellum-traffic\\.desktop
  usr/share/icons/hicolor/scalable/apps/vellum-keyscope\\.svg
  usr/share/icons/hicolor/48x48/apps/vellum-traffic\\.png
  usr/share/man/man1/vellumreg\\.1 usr/share/man/man1/KeyScope\\.1 usr/share/man/man1/Traffic\\.1
  usr/share/bash-completion/completions/vellumreg
  usr/share/doc/vellum/LICENSE)
expect_no_files(vellum "${runtime_files}" "^usr/include/" "\\.so$" "\\.a$" "/cmake/" "\\.pc$")

package_files(${dev_deb} dev_files)
expect_files(vellum-dev "${dev_files}"
  usr/include/vellum-1/vellum/Tvellum\\.h usr/include/vellum-1/vcl/Registry\\.h
  ${lib}libvellum\\.so ${lib}libvellum_vcl\\.so ${lib}libvellum_regapi\\.so
  ${lib}cmake/Vellum/VellumConfig\\.cmake ${lib}cmake/Vellum/VellumTargets\\.cmake
  ${lib}pkgconfig/vellum\\.pc)
expect_no_files(vellum-dev "${dev_files}" "^usr/bin/" "\\.so\\.1" "^usr/share/")

# What the packages declare they need.
run(WHAT "dpkg-deb -f" OUTPUT runtime_depends COMMAND dpkg-deb -f ${runtime_deb} Depends)
foreach(package libsqlite3-0 libqt6widgets6 qt6-qpa-plugins fonts-liberation libstdc\\+\\+6)
  if(NOT runtime_depends MATCHES "(^|, )${package}( |,|$)")
    message(FATAL_ERROR "vellum does not depend on ${package}: Depends: ${runtime_depends}")
  endif()
endforeach()
run(WHAT "dpkg-deb -f" OUTPUT dev_depends COMMAND dpkg-deb -f ${dev_deb} Depends)
if(NOT dev_depends MATCHES "vellum \\(= 1\\.0\\.0\\)")
  message(FATAL_ERROR "vellum-dev does not depend on vellum (= 1.0.0): Depends: ${dev_depends}")
endif()

# The unpacked packages work together.
set(root ${WORK}/root)
run(WHAT "unpacking vellum" COMMAND dpkg-deb -x ${runtime_deb} ${root})
run(WHAT "unpacking vellum-dev" COMMAND dpkg-deb -x ${dev_deb} ${root})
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

string(REPLACE ";" "\n  " runtime_shown "${runtime_files}")
string(REPLACE ";" "\n  " dev_shown "${dev_files}")
message(STATUS "vellum (Depends: ${runtime_depends}):\n  ${runtime_shown}")
message(STATUS "vellum-dev (Depends: ${dev_depends}):\n  ${dev_shown}")
