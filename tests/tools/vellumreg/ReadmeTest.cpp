// The vellumreg examples of README.md, taken from its own text and run as written in a POSIX
// shell, each block against a store and a folder of its own: what they print must be what the
// README shows.
#include <cstdlib>

#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

// A fenced block of the README whose first line is a command ("$ ...").
struct Example {
  size_t line = 0;  // of the first command, in README.md
  std::vector<std::string> lines;
};

std::vector<Example> Examples(const std::string& readme) {
  std::vector<Example> examples;
  bool inFence = false;
  Example current;
  size_t number = 0, start = 0;
  while (start < readme.size()) {
    const size_t end = std::min(readme.find('\n', start), readme.size());
    const std::string line = readme.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (inFence && !current.lines.empty() && current.lines[0].rfind("$ ", 0) == 0)
        examples.push_back(current);
      inFence = !inFence;
      current = Example();
      current.line = number + 1;
      continue;
    }
    if (inFence) current.lines.push_back(line);
  }
  return examples;
}

std::string SingleQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The block as a shell script that prints each command before it runs it, so that its output
// reads as the block does.
std::string Script(const Example& example, const std::string& folder) {
  std::string exe = VELLUMREG_EXE;
  const std::string bin = exe.substr(0, exe.rfind('/'));
  std::string script = "exec 2>&1\nPATH=" + SingleQuoted(bin) + ":\"$PATH\"\ncd " +
                       SingleQuoted(folder) + " || exit 9\n";
  for (const std::string& line : example.lines) {
    if (line.rfind("$ ", 0) != 0) continue;
    script += "printf '%s\\n' " + SingleQuoted(line) + "\n" + line.substr(2) + "\n";
  }
  return script;
}

using ReadmeTest = VellumregTest;

TEST_F(ReadmeTest, EveryExampleRunsAsWritten) {
  VELLUM_SKIP_ON_WIN32("runs the README's examples in a POSIX shell");
  const std::string readme = ReadFile(std::string(VELLUM_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(readme.empty());
  const std::vector<Example> examples = Examples(readme);
  size_t commands = 0;
  for (const Example& example : examples) {
    SCOPED_TRACE("README.md line " + std::to_string(example.line));
    bool usesTool = false;
    std::string expected;
    for (const std::string& line : example.lines) {
      expected += line + "\n";
      if (line.rfind("$ vellumreg ", 0) == 0) {
        usesTool = true;
        ++commands;
      }
    }
    if (!usesTool) continue;
    vellum_test::TempStore store;
    vellum_test::TempDir folder;
    WriteFile(File("example.sh"), Script(example, folder.Path().string()));
    const std::string command =
        "sh " + SingleQuoted(File("example.sh")) + " >" + SingleQuoted(File("out"));
    std::system(command.c_str());  // the README shows output, not exit statuses
    EXPECT_EQ(ReadFile(File("out")), expected);
  }
  EXPECT_GE(commands, 10u) << "the README's vellumreg examples were not found";
}

}  // namespace
}  // namespace vellumreg_test
