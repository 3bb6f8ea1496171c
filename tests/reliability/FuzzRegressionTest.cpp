// Inputs that fuzzing found, kept with the behaviour they must keep.
//
// regfile-wide-key-cut.reg (fuzz_regfile): a Unicode file whose key line has a part of 117
// characters, mostly lone surrogates and CJK-range characters, which become 342 bytes of the
// store's UTF-8 text; the file ends in half a UTF-16 character. The reader hands the key line
// on, longer in bytes than the 255 a key name may have, and stops at the broken end with its
// line. (The fuzz target had expected a part of at most 255 bytes: wrong, since the registry
// counts characters; the store judges the bytes when the key is made.)
// regfile-wide-key.reg (made from it): a key name of 200 such characters, 600 bytes of store
// text, after a sound key. The reader accepts it (the registry counts characters); the store
// refuses a name of more than 255 bytes; the import fails whole, naming the line.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <vcl/regapi/RegApi.h>

#include "StoreProbe.h"
#include "support/Keys.h"
#include "support/Platform.h"
#include "support/TempStore.h"
#include "../../tools/vellumreg/RegReader.h"
#include "../../tools/vellumreg/Vellumreg.h"

namespace {

std::string Input(const char* name) {
  std::ifstream file(std::string(RELIABILITY_INPUTS) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class CountingSink : public vellumreg::RegFileSink {
 public:
  bool OnKey(const vellumreg::RegKeyLine& key, std::string*) override {
    LongestPart = 0;
    size_t start = 0;
    while (start <= key.path.size()) {
      size_t end = key.path.find('\\', start);
      if (end == std::string::npos) end = key.path.size();
      if (end - start > LongestPart) LongestPart = end - start;
      start = end + 1;
    }
    ++Keys;
    return true;
  }
  bool OnValue(const vellumreg::RegValueLine&, std::string*) override { return true; }
  size_t Keys = 0;
  size_t LongestPart = 0;
};

TEST(FuzzRegression, WideKeyNameCutInTheMiddleOfACharacter) {
  const std::string bytes = Input("regfile-wide-key-cut.reg");
  ASSERT_EQ(bytes.size(), 515u);
  CountingSink sink;
  const vellumreg::RegReadResult result = vellumreg::ReadRegFile(bytes, &sink);
  // The key name of line 3 holds a lone surrogate, which no text can hold: the reader stops
  // there, before the file's cut last character, and hands nothing on.
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.Message(),
            "line 3: a lone UTF-16 surrogate 0xD800 in the key name (half of a pair, which no "
            "text can hold)");
  EXPECT_EQ(sink.Keys, 0u);
}

TEST(FuzzRegression, KeyNameOfTooManyBytesFailsTheImportWhole) {
  VELLUM_SKIP_ON_WIN32("the embedded store counts a name's bytes");
  vellum_test::TempStore store;
  const std::string bytes = Input("regfile-wide-key.reg");
  ASSERT_FALSE(bytes.empty());
  // The name's length in the registry's own text is judged while the file is read, so the
  // reader alone refuses it, at its line.
  const vellumreg::RegReadResult read = vellumreg::ReadRegFile(bytes, nullptr);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.Message().rfind("line 6: ", 0), 0u) << read.Message();
  vellum_test::TempDir dir;
  const std::string path = (dir.Path() / "wide.reg").string();
  std::ofstream(path, std::ios::binary) << bytes;
  std::ostringstream out, err;
  EXPECT_EQ(vellumreg::Run({"import", path}, out, err), 1);
  const std::string line = err.str();
  EXPECT_EQ(line.rfind("vellumreg: " + path + ": line 6: ", 0), 0u) << line;
  EXPECT_NE(line.find("(200 characters)"), std::string::npos) << line;
  EXPECT_NE(line.find("(nothing imported)\n"), std::string::npos) << line;
  // The sound key before it was never written.
  EXPECT_FALSE(vellum_test::KeyExists(vcl::regapi::Root::CurrentUser, "First"));
}

}  // namespace
