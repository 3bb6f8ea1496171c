// A second process on the registry for the tests of change notification: runs each line of its
// standard input as a write (RegWriterCommands.h) and answers it with a line holding the error
// code, 0 for success. "quit" or the end of the input ends it.
#include <cstdio>
#include <iostream>
#include <string>

#include "RegWriterCommands.h"
#include "support/Process.h"

int main() {
  vellum_test::EnterTestTree();
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "quit") break;
    std::printf("%d\n", static_cast<int>(vellum_test::RunWriterCommand(line)));
    std::fflush(stdout);
  }
  return 0;
}
