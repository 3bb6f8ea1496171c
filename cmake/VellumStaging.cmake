# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on its staging tree, after the components are installed
# into it and before the packages are made of it.
#
# For the Debian packages it adds what Debian asks of every package and `cmake --install` has no
# use for: /usr/share/doc/PACKAGE/copyright (machine-readable, from LICENSE) and the Debian
# changelog, changelog.Debian.gz, in each package; lintian's overrides where a package has some;
# and it compresses the manuals, as Debian keeps them.
#
# Then every folder of the staging tree, a folder of a package, is made 0755 whatever the umask
# of the one who packages: cpack makes the top of each component's tree (usr/) itself, with that
# umask. Files keep the modes the install rules gave them; the ones made here are 0644.

set(vellum_file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(vellum_folder_permissions
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# gzip -9n: the best compression, and no name or time stamp in the file, so that two builds of
# the same sources give the same package.
function(vellum_gzip source target)
  find_program(vellum_gzip_program gzip REQUIRED)
  execute_process(COMMAND ${vellum_gzip_program} -9nc ${source} OUTPUT_FILE ${target} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "gzip ${source} failed (${rc})")
  endif()
  file(CHMOD ${target} PERMISSIONS ${vellum_file_permissions})
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    set(root ${CPACK_TEMPORARY_DIRECTORY}/${component})
    if(NOT package OR NOT IS_DIRECTORY ${root})
      message(FATAL_ERROR "no Debian package name or staging tree for the component ${component}")
    endif()
    set(doc ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package})
    file(MAKE_DIRECTORY ${doc})
    file(COPY_FILE ${CPACK_VELLUM_DEBIAN_FILES}/copyright ${doc}/copyright)
    file(CHMOD ${doc}/copyright PERMISSIONS ${vellum_file_permissions})
    vellum_gzip(${CPACK_VELLUM_DEBIAN_FILES}/changelog ${doc}/changelog.Debian.gz)
    # The license is in the copyright file.
    file(REMOVE ${doc}/LICENSE)
    # lintian's overrides: those of every package, then those of this component's package.
    set(overrides ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
    file(MAKE_DIRECTORY ${overrides})
    file(READ ${CPACK_VELLUM_LINTIAN_OVERRIDES}/all text)
    if(EXISTS ${CPACK_VELLUM_LINTIAN_OVERRIDES}/${component})
      file(READ ${CPACK_VELLUM_LINTIAN_OVERRIDES}/${component} own)
      string(APPEND text "\n${own}")
    endif()
    file(WRITE ${overrides}/${package} "${text}")
    file(CHMOD ${overrides}/${package} PERMISSIONS ${vellum_file_permissions})
    file(GLOB manuals ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/man*/*.[0-9])
    foreach(manual IN LISTS manuals)
      vellum_gzip(${manual} ${manual}.gz)
      file(REMOVE ${manual})
    endforeach()
  endforeach()
endif()

file(GLOB_RECURSE vellum_staged_folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS vellum_staged_folders)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS ${vellum_folder_permissions})
  endif()
endforeach()
