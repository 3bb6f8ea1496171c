# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on its staging tree, after the components are installed
# into it and before the packages are made of it.
#
# Every folder of the staging tree is a folder of a package: 0755 whatever the umask of the one
# who packages. cpack makes the top of each component's tree (usr/) itself, with that umask;
# the folders below come 0755 from the install rules already (cmake/VellumFolders.cmake).
file(GLOB_RECURSE vellum_staged_folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS vellum_staged_folders)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
