// A generator for a realistic registry export, for the tests and the benchmark of vellumreg:
// class registrations (file extensions, ProgIDs with icons and shell verbs, CLSIDs with their
// in-process servers), software keys of several vendors with settings, install paths, feature
// lists, long binary blobs and QWORDs, and per-user settings with most-recently-used lists.
// The same seed always gives the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vellumreg {

struct GeneratedExport {
  std::string text;   // a REGEDIT4 file, CRLF line ends
  size_t keys = 0;    // key lines, every key below a root exactly once, parents before children
  size_t values = 0;  // value lines
  size_t keysPerRoot[5] = {};  // by vcl::regapi::Root
};

// At least `minKeys` keys; a little more, so that each generated group is complete.
GeneratedExport GenerateRealisticExport(size_t minKeys, uint32_t seed = 1);

}  // namespace vellumreg
