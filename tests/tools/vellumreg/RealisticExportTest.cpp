// A realistic export of 10,000 keys: imported, walked with query -s, exported and imported into a
// second store.
#include "RealisticExport.h"
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

// Totals of one listing, or the sum over several roots, to be held against the generator's own
// counts.
struct Counts {
  size_t keys = 0, values = 0;
};

// Sorts lines by their first characters: four blanks mean a value, any other line with text is a
// key heading, and empty lines count as neither.
Counts CountQuery(const std::string& out) {
  Counts c;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    // A last line without a line break ends at the end of the text; `at` then becomes size + 1,
    // which ends the loop.
    if (end == std::string::npos) end = out.size();
    const std::string_view line(out.data() + at, end - at);
    if (line.rfind("    ", 0) == 0)
      ++c.values;
    else if (!line.empty())
      ++c.keys;
    at = end + 1;
  }
  return c;
}

using RealisticExportTest = VellumregTest;

TEST_F(RealisticExportTest, TenThousandKeysImportAndWalk) {
  const vellumreg::GeneratedExport gen = vellumreg::GenerateRealisticExport(10000);
  ASSERT_GE(gen.keys, 10000u);
  WriteFile(File("gen.reg"), gen.text);
  ToolRun run = Tool({"import", File("gen.reg")});
  ASSERT_EQ(run.status, 0) << run.err;

  Counts total;
  const char* roots[] = {"HKCR", "HKCU", "HKLM"};
  const int index[] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(roots[i]);
    run = Tool({"query", roots[i], "-s"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Counts c = CountQuery(run.out);
    // Checked root by root as well as in total, so that keys landing below the wrong root cannot
    // cancel out in the sum.
    EXPECT_EQ(c.keys, gen.keysPerRoot[index[i]]);  // a root without values has no heading
    total.keys += c.keys;
    total.values += c.values;
  }
  EXPECT_EQ(total.keys, gen.keys);
  EXPECT_EQ(total.values, gen.values);

  // Exported and imported into a second store, it reads the same.
  const std::string before = QueryAllRoots();
  // All three exports must be written before the second store is opened, because from then on the
  // tool works on that empty one.
  for (const char* root : roots) {
    run = Tool({"export", root, File(std::string(root) + ".reg")});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  vellum_test::TempStore second;
  for (const char* root : roots) {
    run = Tool({"import", File(std::string(root) + ".reg")});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(QueryAllRoots(), before);
}

// Seed 7 twice must give the same text, and seed 8 another, which shows that the seed is really
// used.
TEST(RealisticExportGeneratorTest, SameSeedSameFile) {
  const auto a = vellumreg::GenerateRealisticExport(500, 7);
  const auto b = vellumreg::GenerateRealisticExport(500, 7);
  EXPECT_EQ(a.text, b.text);
  EXPECT_NE(a.text, vellumreg::GenerateRealisticExport(500, 8).text);
}

}  // namespace
}  // namespace vellumreg_test
