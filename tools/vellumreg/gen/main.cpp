// vellumreg-genreg [KEYS] [FILE]: writes a realistic REGEDIT4 export of at least KEYS keys
// (default 10000) to FILE, or to standard output.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RealisticExport.h"

int main(int argc, char** argv) {
  const size_t keys = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
  const vellumreg::GeneratedExport gen = vellumreg::GenerateRealisticExport(keys);
  std::FILE* f = argc > 2 ? std::fopen(argv[2], "wb") : stdout;
  if (!f || std::fwrite(gen.text.data(), 1, gen.text.size(), f) != gen.text.size()) {
    std::fprintf(stderr, "vellumreg-genreg: cannot write the file\n");
    return 1;
  }
  if (f != stdout) std::fclose(f);
  std::fprintf(stderr, "%zu keys, %zu values, %zu bytes\n", gen.keys, gen.values, gen.text.size());
  return 0;
}
