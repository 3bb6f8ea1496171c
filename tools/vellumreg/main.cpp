// vellumreg: the command-line registry tool.
#include <iostream>

#include "Vellumreg.h"

int main(int argc, char** argv) {
  const vellumreg::Args args(argv + 1, argv + argc);
  const int status = vellumreg::Run(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
