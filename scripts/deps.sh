# Installs the Debian packages that the build and the tests need, when they are missing.
# Sourced by scripts/test and scripts/run.

vellum_packages_build=(cmake ninja-build g++ pkg-config libsqlite3-dev)
vellum_packages_gui=(qt6-base-dev fonts-liberation fonts-dejavu-core)
# dpkg-dev and file: cpack's Debian packages (dpkg-shlibdeps finds the dependencies); lintian
# checks them, appstream (appstreamcli) their metainfo; doxygen: the public headers' reference
# (target docs, test reference_docs); strace counts the system calls of a fresh process's first
# read (the store's ColdStart test).
vellum_packages_test=(libgtest-dev libgmock-dev libbenchmark-dev sqlite3 clang-14 libclang-rt-14-dev
  dpkg-dev file lintian appstream doxygen strace)
# The Windows build and its run under Wine on a virtual display: fonts-wine for Wine's own fonts
# (the caption buttons), fonts-liberation for the fonts the forms name.
vellum_packages_windows=(g++-mingw-w64-x86-64 wine64 fonts-wine fonts-liberation googletest xvfb xdotool imagemagick)
# scripts/check-format: the formatter that .clang-format is written for.
vellum_packages_format=(clang-format-14)

vellum_ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
