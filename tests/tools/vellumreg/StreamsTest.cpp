// vellumreg's standard streams and its input: output that cannot be written, control
// characters on a terminal, standard input and inputs that are endless, huge or not files, and
// an allocation that fails. Most of it is what only a process shows, so the real program runs.
#include <filesystem>

#include "FileIO.h"
#include "ProgramRun.h"
#include "TerminalText.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace vellumreg_test {
namespace {

const auto CU = regapi::Root::CurrentUser;

// Counts line feeds, so a last line without one is left out: "a\nb" gives 1. A check for one line
// therefore also proves that the line is ended. The attribute is needed because the only call
// stands in a block that Windows builds skip.
[[maybe_unused]] size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each test starts with one string value, n = "text" under HKCU\Software\Out. Run starts the
// program as a child process through a shell, which redirections, pipes and ulimit need, while
// Tool calls the same code inside the test process. Tests that mix the two reconnect to the
// registry between them.
class StreamsTest : public VellumregTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Seed(CU, "Software\\Out", "n", regapi::REG_SZ, Bytes("text")));
    regapi::RegReconnect();  // the program writes from its own process
  }
  ToolRun Run(const std::string& line) { return Shell(Dir.Path().string(), line); }
};

TEST_F(StreamsTest, OutputThatCannotBeWrittenFailsWithOneLine) {
  VELLUM_SKIP_ON_WIN32("runs the program through a POSIX shell");
  struct Row {
    const char* name;
    std::string line;
    std::string reason;
  };
  // The system's texts for ENOSPC, which Linux's /dev/full gives on writing, and for EBADF, which
  // a descriptor closed with >&- gives.
  const std::string full = "No space left on device", closed = "Bad file descriptor";
  // The rows take the routes by which text reaches standard output: a verb's listing, both kinds
  // of help, and an export. An export to /dev/stdout must fail with the same words as the others
  // and not with a message about that path.
  const Row rows[] = {
      {"query -s to a full disk", ProgramCommand({"query", "HKCU", "-s"}) + " >/dev/full", full},
      {"--help to a full disk", ProgramCommand({"--help"}) + " >/dev/full", full},
      {"a verb's help to a full disk", ProgramCommand({"query", "--help"}) + " >/dev/full", full},
      {"export - to a full disk",
       ProgramCommand({"export", "HKCU\\Software\\Out", "-"}) + " >/dev/full", full},
      {"query to a closed standard output",
       ProgramCommand({"query", "HKCU\\Software\\Out"}) + " >&-", closed},
      {"export /dev/stdout to a closed standard output",
       ProgramCommand({"export", "HKCU\\Software\\Out", "/dev/stdout"}) + " >&-", closed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ToolRun run = Run(row.line);
    EXPECT_EQ(run.status, 1);
    // The whole of standard error is compared, so a second message, or the same one repeated at
    // exit, fails the row.
    EXPECT_EQ(run.err, "vellumreg: cannot write standard output: " + row.reason + "\n");
  }
  // What can be written still is, with status 0.
  const ToolRun run = Run(ProgramCommand({"query", "HKCU\\Software\\Out"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "\nHKEY_CURRENT_USER\\Software\\Out\n    n    REG_SZ    text\n\n");
}

TEST(TerminalTextTest, ControlCharactersAreEscaped) {
  struct Row {
    std::string text, shown;
  };
  // Control bytes become \x and two lower-case hex digits, while backslashes stay single. Line
  // feeds are escaped too (0x0A gives \x0a), so finished output passed through this function would
  // lose its line breaks; it suits the names and data within a line.
  std::vector<Row> rows = {
      {"plain C:\\a\\0b", "plain C:\\a\\0b"},
      {"\x1b[2J\x07", "\\x1b[2J\\x07"},
      {"tab\tline\nret\r", "tab\\x09line\\x0aret\\x0d"},
      {"del\x7f", "del\\x7f"},
  };
#ifndef _WIN32
  // The euro sign's middle byte, 0x82, lies in the range of the C1 controls, so the decision must
  // rest on the decoded character and not on single bytes.
  rows.push_back({"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"});  // letters stay
  // Well-formed UTF-8 for a control is still escaped, byte by byte. The literal is split because a
  // hex escape takes every hex digit that follows: \x9B31 would be read as one number.
  rows.push_back(
      {"c1 \xC2\x9B"
       "31m",
       "c1 \\xc2\\x9b31m"});  // U+009B, CSI
  rows.push_back(
      {"raw \x9B"
       "31m",
       "raw \\x9b31m"});  // not UTF-8
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(vellumreg::TerminalSafe(row.text), row.shown);
  }
}

#ifndef _WIN32
// The program's standard output is a pseudo-terminal (raw, so the bytes come as written).
std::string ThroughTerminal(const std::vector<std::string>& words, int expectedStatus = 0) {
  struct termios raw {};
  // Raw mode switches off output processing. Otherwise the terminal would turn each "\n" into
  // "\r\n", and the exact comparisons would fail.
  cfmakeraw(&raw);
  int master = -1;
  // The child gets the terminal as its standard input, output and error, so what the parent reads
  // from master holds error lines as well as normal output.
  const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
  if (pid == 0) {
    // execv takes pointers to writable characters, ended by a null pointer. The strings behind
    // them, exe and copies, must stay alive and unchanged until the call, which is why the words
    // are copied first. Status 127 marks a failed start, as in a shell, and differs from the
    // statuses that the tests expect.
    std::vector<char*> argv;
    std::string exe = VELLUMREG_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copies = words;
    for (std::string& w : copies) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  std::string out;
  // Without a child there is nothing to read or wait for; the empty text then fails the caller's
  // comparison.
  if (pid < 0) return out;
  char buf[4096];
  // Reads to the end before waiting for the child. In the other order a child with more output
  // than the terminal buffers would block in its write and never exit. A read that a signal
  // interrupts is tried again.
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0)
      out.append(buf, static_cast<size_t>(n));
    else if (!(n < 0 && errno == EINTR))
      break;  // EIO once the child has closed its side
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal fails here too, since WIFEXITED is then false. The check doesn't
  // end the test, so the caller still gets the text to compare.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expectedStatus) << out;
  return out;
}
#endif

TEST_F(StreamsTest, ControlCharactersReachATerminalEscapedAndAPipeAsTheyAre) {
  VELLUM_SKIP_ON_WIN32("needs a pseudo-terminal");
#ifndef _WIN32
  // The key's name, the value's name and the data each hold escape sequences, so a place that
  // shows one of them unescaped is found. The data's last byte, 0x9B, is a C1 control that isn't
  // valid UTF-8 by itself.
  ASSERT_TRUE(Seed(CU, "Software\\Esc\\k\x1b]0;owned\x07", "v\x1b[2J", regapi::REG_SZ,
                   Bytes("\x1b[31mred\x9b")));
  // The length is given because the zeros would otherwise end the literal. The seven bytes are a,
  // ESC, c, 0, b, 0, 0; the last two end the string and the list and aren't shown, which leaves
  // a\x1bc\0b.
  ASSERT_TRUE(Seed(CU, "Software\\Esc", "m", regapi::REG_MULTI_SZ,
                   Bytes(std::string("a\x1b"
                                     "c\0b\0\0",
                                     7))));
  regapi::RegReconnect();
  const std::string escaped =
      "\n"
      "HKEY_CURRENT_USER\\Software\\Esc\n"
      "    m    REG_MULTI_SZ    a\\x1bc\\0b\n"
      "\n"
      "HKEY_CURRENT_USER\\Software\\Esc\\k\\x1b]0;owned\\x07\n"
      "    v\\x1b[2J    REG_SZ    \\x1b[31mred\\x9b\n"
      "\n";
  EXPECT_EQ(ThroughTerminal({"query", "HKCU\\Software\\Esc", "-s"}), escaped);
  // The listing of subkeys too.
  EXPECT_EQ(ThroughTerminal({"query", "HKCU\\Software\\Esc"}),
            "\nHKEY_CURRENT_USER\\Software\\Esc\n    m    REG_MULTI_SZ    a\\x1bc\\0b\n\n"
            "HKEY_CURRENT_USER\\Software\\Esc\\k\\x1b]0;owned\\x07\n");

  // compare's lines, and an error line on standard error, which names the value.
  const std::string compared = ThroughTerminal({"compare", "HKCU\\Software\\Esc\\k\x1b]0;owned\x07",
                                                "HKCU\\Software\\Esc", "-od"},
                                               2);
  // Finding no escape byte proves little alone, because empty output would pass as well. The
  // search for the escaped line shows that the difference was really printed.
  EXPECT_EQ(compared.find('\x1b'), std::string::npos) << compared;
  EXPECT_NE(
      compared.find(
          "< Value: HKEY_CURRENT_USER\\Software\\Esc\\k\\x1b]0;owned\\x07  v\\x1b[2J  REG_SZ  "
          "\\x1b[31mred\\x9b\n"),
      std::string::npos)
      << compared;
  // The value was seeded above, so add meets one that exists and is expected to exit with 1. Its
  // message goes to standard error, which is the same terminal here.
  const std::string refused = ThroughTerminal({"add", "HKCU\\Software\\Esc\\k\x1b]0;owned\x07",
                                               "-v", "v\x1b[2J", "-d", "x"},
                                              1);
  EXPECT_EQ(refused.find('\x1b'), std::string::npos) << refused;
  EXPECT_NE(refused.find("k\\x1b]0;owned\\x07"), std::string::npos) << refused;
  EXPECT_NE(refused.find("v\\x1b[2J"), std::string::npos) << refused;

  // Into a pipe the control bytes go unchanged, so scripts get the real names. The \0 in the
  // REG_MULTI_SZ line stays because it comes from formatting the data, not from escaping for a
  // terminal.
  const ToolRun piped = Run(ProgramCommand({"query", "HKCU\\Software\\Esc", "-s"}) + " | cat");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out,
            "\n"
            "HKEY_CURRENT_USER\\Software\\Esc\n"
            "    m    REG_MULTI_SZ    a\x1b"
            "c\\0b\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Esc\\k\x1b]0;owned\x07\n"
            "    v\x1b[2J    REG_SZ    \x1b[31mred\x9b\n"
            "\n");
#endif
}

TEST_F(StreamsTest, StandardInputIsRead) {
  VELLUM_SKIP_ON_WIN32("runs the program through a POSIX shell");
  WriteFile(File("in.reg"),
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\In]\r\n\"v\"=\"piped\"\r\n");
  struct Row {
    const char* name;
    std::string line;
  };
  const std::string in = ShellQuote(File("in.reg"));
  // The first three rows import the same file by different routes. The last one imports an export
  // of the seeded key, so it leaves Software\In absent and is checked after the loop instead.
  const Row rows[] = {
      {"- from a file", ProgramCommand({"import", "-"}) + " <" + in},
      {"- from a pipe", "cat " + in + " | " + ProgramCommand({"import", "-"})},
      {"/dev/stdin from a pipe", "cat " + in + " | " + ProgramCommand({"import", "/dev/stdin"})},
      {"an export read back", ProgramCommand({"export", "HKCU\\Software\\Out", "-"}) + " | " +
                                  ProgramCommand({"import", "-"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The registry is used in turn by this process and by the program, with a reconnect at each
    // change. Deleting the key first makes sure that a value found later came from this row and
    // not from the one before; on the first row there is no such key yet, so the result is
    // ignored.
    regapi::RegReconnect();
    Tool({"delete", "HKCU\\Software\\In", "-f"});
    regapi::RegReconnect();
    const ToolRun run = Run(row.line);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    regapi::RegReconnect();
    if (std::string(row.name) != "an export read back") {
      EXPECT_EQ(Stored(CU, "Software\\In", "v").data, Bytes("piped"));
    }
  }
  regapi::RegReconnect();
  EXPECT_EQ(Stored(CU, "Software\\Out", "n").data, Bytes("text"));
  const ToolRun empty = Run(ProgramCommand({"import", "-"}) + " </dev/null");
  EXPECT_EQ(empty.status, 1);
  // rfind with position 0 tests for a prefix. The message names standard input where an import
  // from a file would show its path.
  EXPECT_EQ(empty.err.rfind("vellumreg: standard input: line 1: the file is empty", 0), 0u)
      << empty.err;
}

TEST_F(StreamsTest, InputsThatAreNotFilesOrTooLargeAreRefusedAtOnce) {
  VELLUM_SKIP_ON_WIN32("devices, FIFOs and sparse files of the POSIX file system");
#ifndef _WIN32
  const std::string fifo = File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto sparse = [&](const std::string& name, uint64_t size) {
    const std::string path = File(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
    return path;
  };
  struct Row {
    std::string path, reason;
  };
  const Row rows[] = {
      {"/dev/zero", "not a regular file (a device); give - to read standard input"},
      {Dir.Path().string(), "not a regular file (a folder)"},
      {sparse("huge.reg", uint64_t{3} << 30), "the file is 3221225472 bytes, more than 1 GiB"},
      {sparse("over.reg", vellumreg::MaxInputSize + 1),
       "the file is 1073741825 bytes, more than 1 GiB"},
  };
  const std::string before = QueryAllRoots();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const ToolRun run = Tool({"import", row.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("vellumreg: " + row.path + ": " + row.reason, 0), 0u) << run.err;
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find("(nothing imported)\n"), std::string::npos) << run.err;
  }
  EXPECT_EQ(QueryAllRoots(), before);

  // A FIFO that no program writes is refused at once instead of waiting for a writer.
  regapi::RegReconnect();
  const ToolRun run = Run("timeout 10 " + ProgramCommand({"import", fifo}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vellumreg: " + fifo +
                         ": not a regular file (a FIFO); give - to read standard input (nothing "
                         "imported)\n");
#endif
}

TEST(ReadDescriptorTest, StandardInputStopsAtTheLimit) {
  VELLUM_SKIP_ON_WIN32("a POSIX pipe");
#ifndef _WIN32
  // One size exactly at the limit of 1000 and one a byte above it.
  for (const size_t size : {size_t{1000}, size_t{1001}}) {
    SCOPED_TRACE(size);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string bytes(size, 'x');
    // The write comes before any reader, so the bytes must fit in the pipe's buffer, or it would
    // block for ever; about 1000 bytes do. Closing the write end then lets the reader see the end
    // of input.
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(size));
    ::close(fds[1]);
    std::string read, error;
    const bool ok = vellumreg::ReadDescriptor(fds[0], &read, &error, 1000);
    ::close(fds[0]);
    EXPECT_EQ(ok, size <= 1000);
    // Input over the limit leaves the result empty, not cut to the first 1000 bytes, so a caller
    // can't take a part for the whole.
    EXPECT_EQ(read.size(), ok ? size : 0u);
    if (!ok) {
      EXPECT_EQ(error, "more than 1000 bytes, the most that import reads");
    }
  }
#endif
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for the address sanitizer, while Clang answers through __has_feature. That
// question has its own nested #if because a preprocessor without __has_feature couldn't parse it,
// even behind a defined() in the same condition.
#define VELLUM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLUM_ADDRESS_SANITIZER 1
#endif
#endif

TEST_F(StreamsTest, AnAllocationThatFailsIsOneLineAndStatusOne) {
  VELLUM_SKIP_ON_WIN32("limits the program's memory with ulimit");
#ifdef VELLUM_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
#ifndef _WIN32
  // 200 MB of input, within the size limit, in 50 MB of address space.
  const std::string path = File("large.reg");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 200 << 20), 0);
  ::close(fd);
  // ulimit -v counts in KiB, so this allows about 51 MB. The limit holds for the shell and the
  // program it starts, and the test process keeps its own memory.
  const ToolRun run = Run("ulimit -v 50000; " + ProgramCommand({"import", path}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vellumreg: not enough memory\n");
#endif
#endif
}

}  // namespace
}  // namespace vellumreg_test
