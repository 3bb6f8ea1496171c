// A few runs of the real vellumreg program: exit status, standard output and standard error.
#include <cstdlib>

#include "VellumregTest.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vellumreg_test {
namespace {

// Starts the built program as a separate process, where the other verb tests go through Tool.
// Program quotes the words for the shell, sends both streams to files in the test's folder, waits,
// and returns status and texts as a ToolRun. The test then adds, queries, exports and imports one
// key, each step relying on the store left by the one before.
class ExecutableTest : public VellumregTest {
 protected:
  // Runs the program in a shell with the test's store (VELLUM_REGISTRY is inherited).
  ToolRun Program(const std::vector<std::string>& words) {
    std::string command = std::string("'") + VELLUMREG_EXE + "'";
    for (const std::string& w : words) {
      std::string quoted = "'";
      // Inside single quotes a POSIX shell takes everything literally, so the backslashes of key
      // paths survive. A quote in a word closes the string, adds an escaped quote and opens it
      // again: it's becomes 'it'\''s'.
      for (char c : w) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      command += " " + quoted + "'";
    }
    command += " >'" + File("stdout") + "' 2>'" + File("stderr") + "'";
    ToolRun run;
    const int raw = std::system(command.c_str());
#ifndef _WIN32
    // POSIX system() returns a wait status, not the exit code, so it has to be unpacked. A program
    // ended by a signal has no exit code and gives -1, which matches none of the expected
    // statuses.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#else
    run.status = raw;
#endif
    run.out = ReadFile(File("stdout"));
    run.err = ReadFile(File("stderr"));
    return run;
  }
};

TEST_F(ExecutableTest, StatusAndStreams) {
  VELLUM_SKIP_ON_WIN32("runs the program through a POSIX shell");
  ToolRun run = Program({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("vellumreg VERB"), std::string::npos);

  run = Program({"add", "HKCU\\Software\\Exe", "/v", "n", "/t", "REG_DWORD", "/d", "0x10"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  run = Program({"query", "hkcu\\software\\exe"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "\nHKEY_CURRENT_USER\\software\\exe\n    n    REG_DWORD    0x10\n\n");
  // The program wrote to the store the test reads.
  EXPECT_EQ(Stored(regapi::Root::CurrentUser, "Software\\Exe", "n").data,
            (std::vector<uint8_t>{16, 0, 0, 0}));

  run = Program({"query", "HKCU\\Software\\Missing"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vellumreg: HKEY_CURRENT_USER\\Software\\Missing: the key does not exist\n");

  run = Program({"export", "HKCU\\Software\\Exe", File("exe.reg")});
  EXPECT_EQ(run.status, 0) << run.err;
  // Query echoed the key as typed, but the export writes it as created, Software\Exe. The value
  // 0x10 is padded to eight hex digits.
  EXPECT_EQ(ReadFile(File("exe.reg")),
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Exe]\r\n\"n\"=dword:00000010\r\n\r\n");

  WriteFile(File("bad.reg"), "REGEDIT4\n[HKCU\\Software\\Exe]\n\"m\"=dword:1\n\"x\"=hex:1\n");
  run = Program({"import", File("bad.reg")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vellumreg: " + File("bad.reg") +
                         ": line 4: a byte in hex data needs two hex digits (nothing imported)\n");
  EXPECT_FALSE(Stored(regapi::Root::CurrentUser, "Software\\Exe", "m").exists);
}

}  // namespace
}  // namespace vellumreg_test
