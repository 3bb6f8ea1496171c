// vellumreg, the command-line registry tool, as library calls: each verb takes the words after
// it on the command line and writes to the streams it is given, so that tests and benchmarks
// run it without a process. Every verb returns the exit status: 0 on success, 1 on failure with
// one line on `err` naming the key or value and the reason.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vellumreg {

using Args = std::vector<std::string>;

// The whole command line without the program's name: a verb and its words.
int Run(const Args& args, std::ostream& out, std::ostream& err);

int Query(const Args& args, std::ostream& out, std::ostream& err);
int Add(const Args& args, std::ostream& out, std::ostream& err);
int Delete(const Args& args, std::ostream& out, std::ostream& err);
int Export(const Args& args, std::ostream& out, std::ostream& err);
int Import(const Args& args, std::ostream& out, std::ostream& err);
int Protect(const Args& args, std::ostream& out, std::ostream& err);
int Unprotect(const Args& args, std::ostream& out, std::ostream& err);
int Copy(const Args& args, std::ostream& out, std::ostream& err);
// Returns 0 when the keys are identical and 2 when they differ.
int Compare(const Args& args, std::ostream& out, std::ostream& err);
int Check(const Args& args, std::ostream& out, std::ostream& err);
// Runs until the program is interrupted (SIGINT, SIGTERM, Ctrl+C), which ends it with 0.
int Watch(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace vellumreg
