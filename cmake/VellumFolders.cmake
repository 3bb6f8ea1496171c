# Run by the install script before anything of a component is installed: makes each folder of
# vellum_folders (relative to the prefix, or absolute) that does not exist yet, and each missing
# folder above it, readable by every user (0755).
#
# install() makes the folders on the way to its destinations with mkdir(), so they get the
# umask of whoever installs: under an administrator's umask 077 no other user could run the
# installed programs. Folders that exist already keep their modes (Debian's /usr/local/* are
# 2775, group staff, on purpose).
foreach(folder IN LISTS vellum_folders)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  file(TO_CMAKE_PATH "$ENV{DESTDIR}${folder}" folder)
  string(REGEX REPLACE "^/+" "" rest "${folder}")
  string(REPLACE "/" ";" parts "${rest}")
  set(path "")
  foreach(part IN LISTS parts)
    string(APPEND path "/${part}")
    if(NOT IS_DIRECTORY "${path}")
      file(MAKE_DIRECTORY "${path}")
      file(CHMOD "${path}" DIRECTORY_PERMISSIONS
           OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endforeach()
