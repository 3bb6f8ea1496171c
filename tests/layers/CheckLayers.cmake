cmake_minimum_required(VERSION 3.25)
# Checks which layer of the checkout may include what, from the #include lines of the sources:
#
#   core-no-toolkit     the class library's core (vcl/*.h, vcl/core/, the registry API's shared
#                       files in vcl/regapi/) and the component (vellum/) include no
#                       window-system header;
#   core-no-gui         ... nor anything of the GUI half (vcl/gui/);
#   component-via-registry  the component reaches the registry through TRegistry alone: vellum/
#                       includes nothing of the registry API's folder (vcl/regapi/) nor its
#                       forwarding header <vcl/RegApi.h>;
#   gui-headers-no-toolkit  the public GUI headers (vcl/gui/*.h) include no window-system
#                       header and nothing of a window system's folder (vcl/gui/*/);
#   programs-no-toolkit everything in demos/ likewise;
#   store-alone         the store (vcl/regapi/store/) includes nothing of vellum/ or of the GUI
#                       half;
#   window-system-private  the window-system interface, the canvas's and the tree view's node
#                       store (vcl/gui/WindowSystem.h, CanvasSystem.h, TreeNodes.h) are the GUI
#                       half's own:
#                       included only from its sources (vcl/gui/*.cpp), its window systems'
#                       folders (vcl/gui/*/) and each other, never from a public GUI header or
#                       anything outside vcl/gui/;
#   regapi-implementations  the registry API's implementations (the headers of
#                       vcl/regapi/store/ and vcl/regapi/win32/) are included only from their
#                       own folder, TRegistry's
#                       implementation (vcl/core/Registry.cpp), vellumreg (tools/vellumreg/) and
#                       the tests, fuzz targets and benchmarks.
#
#   cmake -DROOT=<checkout> -P CheckLayers.cmake
# Prints one line per broken rule ("layer rule broken: RULE: FILE includes X") and fails when
# there is any. Build folders and tests/ are not checked (tests may look at anything).
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: ROOT is not set")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# Headers of the window systems: Qt's (QWidget, QtCore/..., qobject.h), X11 and xcb, GTK, and
# the user-interface headers of Win32.
set(toolkit_regex "^(Q[A-Za-z0-9_]*(\\.h)?|Qt[A-Za-z0-9_]*/.*|q[a-z0-9_]+\\.h|xcb/.*|X11/.*|gtk/.*|gdk/.*|glib\\.h|[Ww]indows\\.h|[Ww]inuser\\.h|[Ww]ingdi\\.h|[Cc]ommctrl\\.h|[Cc]ommdlg\\.h)$")

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.hpp" "${ROOT}/*.cpp" "${ROOT}/*.cc")

# The headers of the registry API's implementations, by name and by path from the root.
set(impl_headers)
foreach(source IN LISTS sources)
  if(source MATCHES "^vcl/regapi/(store|win32)/[^/]+\\.h$")
    get_filename_component(name "${source}" NAME)
    list(APPEND impl_headers "${name}" "${source}")
  endif()
endforeach()

set(broken 0)
set(checked 0)
macro(break_rule rule)
  message("layer rule broken: ${rule}: ${source} includes ${included}")
  math(EXPR broken "${broken} + 1")
endmacro()

foreach(source IN LISTS sources)
  if(source MATCHES "^(build[^/]*|tests|\\.git)/")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(core FALSE)
  if(source MATCHES "^vcl/[^/]+\\.h$" OR source MATCHES "^vcl/(core|regapi)/[^/]+$" OR
     source MATCHES "^vellum/")
    set(core TRUE)
  endif()
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" included "${line}")
    set(toolkit FALSE)
    if(included MATCHES "${toolkit_regex}")
      set(toolkit TRUE)
    endif()
    set(gui FALSE)
    if(included MATCHES "^vcl/gui/" OR (source MATCHES "^vcl/gui/" AND NOT included MATCHES "/"
                                         AND EXISTS "${ROOT}/vcl/gui/${included}"))
      set(gui TRUE)
    endif()
    # A window system's own header: below vcl/gui/<folder>/, by path or by a name found there.
    set(system_header FALSE)
    if(included MATCHES "^vcl/gui/[^/]+/")
      set(system_header TRUE)
    else()
      file(GLOB found "${ROOT}/vcl/gui/*/${included}")
      if(found)
        set(system_header TRUE)
      endif()
    endif()

    if(core AND toolkit)
      break_rule(core-no-toolkit)
    endif()
    if(core AND gui)
      break_rule(core-no-gui)
    endif()
    if(source MATCHES "^vellum/" AND (included STREQUAL "vcl/RegApi.h" OR included MATCHES "^vcl/regapi/"))
      break_rule(component-via-registry)
    endif()
    if(source MATCHES "^vcl/gui/[^/]+\\.h$" AND (toolkit OR system_header))
      break_rule(gui-headers-no-toolkit)
    endif()
    if((included MATCHES "^vcl/gui/(WindowSystem|CanvasSystem|TreeNodes)\\.h$" OR
        (source MATCHES "^vcl/gui/" AND included MATCHES "^(WindowSystem|CanvasSystem|TreeNodes)\\.h$")) AND
       NOT source MATCHES "^vcl/gui/([^/]+\\.cpp|[^/]+/.+|WindowSystem\\.h|CanvasSystem\\.h|TreeNodes\\.h)$")
      break_rule(window-system-private)
    endif()
    if(source MATCHES "^demos/" AND (toolkit OR system_header))
      break_rule(programs-no-toolkit)
    endif()
    if(source MATCHES "^vcl/regapi/store/" AND (included MATCHES "^vellum/" OR gui OR toolkit))
      break_rule(store-alone)
    endif()
    if(NOT source MATCHES "^(vcl/regapi/store|vcl/regapi/win32|tools/vellumreg|fuzz|bench)/" AND
       NOT source STREQUAL "vcl/core/Registry.cpp")
      get_filename_component(own_dir "${source}" DIRECTORY)
      if(NOT EXISTS "${ROOT}/${own_dir}/${included}" AND included IN_LIST impl_headers)
        break_rule(regapi-implementations)
      endif()
    endif()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) break the layer rules")
endif()
message("layer rules hold for ${checked} files")
