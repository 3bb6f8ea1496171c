# Builds Vellum (KIND static or shared), installs it into a temporary prefix, and builds and
# runs a consumer against the installed files twice: through find_package(Vellum) and through
# pkg-config. STEP build or install does one half (the shared build is shared with the .deb
# test); without STEP both.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

# expect("CONDITION" "message"): the condition as if() takes it, written in one string.
function(expect condition what)
  cmake_language(EVAL CODE "if(NOT (${condition}))\n message(FATAL_ERROR [==[${what}]==])\nendif()")
endfunction()

set(build ${WORK}/build)
if(KIND STREQUAL "shared")
  set(shared ON)
else()
  set(shared OFF)
endif()

set(gui OFF)
if(shared AND GUI)
  set(gui ON)
endif()

if(NOT STEP OR STEP STREQUAL "build")
  file(REMOVE_RECURSE ${WORK})
  # The shared build is the one packaged, with the programs (GUI); the static one is the
  # library and vellumreg. Tests and benchmarks are off, as a user's or a distribution's build has them.
  run(WHAT "configuring Vellum (${KIND})" COMMAND ${CMAKE_COMMAND} -S ${VELLUM_SOURCE_DIR} -B ${build} -G Ninja
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX} -DBUILD_SHARED_LIBS=${shared}
      -DVELLUM_TESTS=OFF -DVELLUM_BENCH=OFF -DVELLUM_GUI=${gui} -DCMAKE_INSTALL_PREFIX=/usr)
  run(WHAT "building Vellum (${KIND})" COMMAND ${CMAKE_COMMAND} --build ${build} -j 4)
endif()
if(STEP STREQUAL "build")
  return()
endif()

# ---- the installed files ----
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${prefix})
expect_umask()
# The shared install makes its prefix; the static one goes into a prefix that is there already,
# whose share/ is setgid and group-writable, as Debian's /usr/local/share is: a folder that is
# there keeps its mode.
if(NOT shared)
  file(MAKE_DIRECTORY ${prefix}/share)
  file(CHMOD ${prefix} DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(CHMOD ${prefix}/share DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_WRITE GROUP_EXECUTE SETGID WORLD_READ WORLD_EXECUTE)
endif()
run(WHAT "installing" COMMAND ${CMAKE_COMMAND} --install ${build} --prefix ${prefix})
run(WHAT "listing the installed tree" OUTPUT installed COMMAND find ${prefix} -printf "%M %P\\n")
if(NOT shared)
  string(REGEX MATCH "(^|\n)d[^ ]+ share(\n|$)" share "${installed}")
  string(STRIP "${share}" share)
  expect("share STREQUAL \"drwxrwsr-x share\"" "the existing share/ was changed to ${share}")
  string(REGEX REPLACE "(^|\n)d[^ ]+ share(\n|$)" "\\1" installed "${installed}")
endif()
# CMake installs shared libraries without the execute bits where that is the platform's custom.
file(STRINGS ${build}/CMakeCache.txt so_no_exe REGEX "^CMAKE_INSTALL_SO_NO_EXE:")
if(so_no_exe MATCHES "=(1|ON|TRUE)$")
  set(library_mode rw-r--r--)
else()
  set(library_mode rwxr-xr-x)
endif()
expect_modes("the installed tree (${KIND})" "${installed}" ${library_mode})
file(GLOB_RECURSE pc_file ${prefix}/lib*/vellum.pc)
expect(pc_file "no vellum.pc installed")
get_filename_component(pkgconfig_dir ${pc_file} DIRECTORY)
get_filename_component(libdir ${pkgconfig_dir} DIRECTORY)

file(GLOB include_entries RELATIVE ${prefix}/include ${prefix}/include/*)
expect("include_entries STREQUAL \"vellum-1\"" "include/ holds ${include_entries}, not the one root vellum-1")
file(GLOB root_entries RELATIVE ${prefix}/include/vellum-1 ${prefix}/include/vellum-1/*)
expect("root_entries STREQUAL \"vcl;vellum\"" "the include root holds ${root_entries}, not vcl and vellum")
foreach(header vellum/Tvellum.h vcl/Registry.h vcl/RegApi.h vcl/Classes.h)
  expect("EXISTS ${prefix}/include/vellum-1/${header}" "${header} is not installed")
endforeach()
expect("EXISTS ${libdir}/cmake/Vellum/VellumConfig.cmake" "the CMake package is not installed")

foreach(lib vellum vellum_vcl vellum_regapi)
  if(shared)
    expect("EXISTS ${libdir}/lib${lib}.so.1.0.0" "lib${lib}.so.1.0.0 is not installed")
    expect("EXISTS ${libdir}/lib${lib}.so" "the link lib${lib}.so is not installed")
    run(WHAT "readelf" OUTPUT dynamic COMMAND readelf -d ${libdir}/lib${lib}.so.1.0.0)
    string(REGEX MATCH "Library soname: \\[([^]]*)\\]" soname "${dynamic}")
    expect("CMAKE_MATCH_1 STREQUAL \"lib${lib}.so.1\"" "lib${lib}: SONAME ${CMAKE_MATCH_1}, not lib${lib}.so.1")
    expect("NOT EXISTS ${libdir}/lib${lib}.a" "a shared build installs lib${lib}.a")
  else()
    expect("EXISTS ${libdir}/lib${lib}.a" "lib${lib}.a is not installed")
    file(GLOB so ${libdir}/lib${lib}.so*)
    expect("NOT so" "a static build installs ${so}")
  endif()
endforeach()
if(shared)
  # The component's calls are there for a program to link.
  run(WHAT "nm" OUTPUT symbols COMMAND nm -DC --defined-only ${libdir}/libvellum.so.1)
  foreach(symbol "vellum::TVellum::GetString" "vellum::TVellum::SetStrings" "vellum::TVellum::GetAll")
    string(FIND "${symbols}" "${symbol}" at)
    expect("at GREATER -1" "libvellum.so.1 does not export ${symbol}")
  endforeach()
  set(ENV{LD_LIBRARY_PATH} ${libdir})  # installed for /usr: no run path into the prefix
endif()

# ---- the installed vellumreg works on a store of its own ----
set(ENV{VELLUM_REGISTRY} ${WORK}/registry.db)
file(REMOVE ${WORK}/registry.db)
run(WHAT "the installed vellumreg add" COMMAND ${prefix}/bin/vellumreg add "HKCU\\Software\\Installed" -v Kind -d ${KIND})
run(WHAT "the installed vellumreg query" OUTPUT query
    COMMAND ${prefix}/bin/vellumreg query "HKCU\\Software\\Installed" -v Kind)
string(FIND "${query}" "Kind    REG_SZ    ${KIND}" at)
expect("at GREATER -1" "the installed vellumreg shows:\n${query}")

# ---- a consumer through find_package(Vellum) ----
set(consumer ${WORK}/consumer-cmake)
run(WHAT "configuring the find_package consumer" COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${consumer} -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
    -DCONSUMER_MAIN=${CONSUMER_MAIN} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
run(WHAT "building the find_package consumer" COMMAND ${CMAKE_COMMAND} --build ${consumer})
# Vellum::vellum hands on C++20 and its include root, nothing of the project's own settings.
file(READ ${consumer}/compile_commands.json commands)
foreach(flag -Wall -Wextra "-I${VELLUM_SOURCE_DIR} " "-isystem ${VELLUM_SOURCE_DIR} ")
  string(FIND "${commands}" "${flag}" at)
  expect("at EQUAL -1" "the consumer's compile command holds ${flag}:\n${commands}")
endforeach()
string(FIND "${commands}" "${prefix}/include/vellum-1" at)
expect("at GREATER -1" "the consumer does not include from the installed root:\n${commands}")
file(REMOVE ${WORK}/registry.db)
run(WHAT "the find_package consumer" COMMAND ${consumer}/consumer)

# ---- a consumer through pkg-config ----
set(ENV{PKG_CONFIG_PATH} ${pkgconfig_dir})
set(pkg_args --cflags --libs)
if(NOT shared)
  list(APPEND pkg_args --static)
endif()
run(WHAT "pkg-config" OUTPUT flags COMMAND pkg-config ${pkg_args} vellum)
run(WHAT "pkg-config --modversion" OUTPUT version COMMAND pkg-config --modversion vellum)
expect("version STREQUAL \"1.0.0\"" "pkg-config gives the version ${version}")
separate_arguments(flags UNIX_COMMAND "${flags}")
# The consumer's build has no flags of its own: pkg-config gives all it needs, C++20 among them.
run(WHAT "building the pkg-config consumer (${flags})"
    COMMAND ${CXX} ${CONSUMER_MAIN} ${flags} -o ${WORK}/consumer-pc)
file(REMOVE ${WORK}/registry.db)
run(WHAT "the pkg-config consumer" COMMAND ${WORK}/consumer-pc)
message(STATUS "installed, found and linked (${KIND}): ${prefix}")
