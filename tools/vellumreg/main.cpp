// vellumreg: the command-line registry tool.
#include "Output.h"

int main(int argc, char** argv) { return vellumreg::Main(argc, argv); }
