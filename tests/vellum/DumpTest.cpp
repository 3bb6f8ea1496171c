// Binary values as hexadecimal dump lines, and the hex helpers behind them.
#include <string>
#include <vector>

#include "VellumTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;
using Lines = std::vector<std::string>;
using vellum::TVellum;

// Each dump goes the whole way: the bytes are stored as a binary value and read back through the
// component as lines of text.
class Dump : public ComponentTest {
 protected:
  // The revision is set on every call, so one passed earlier in a test does not carry over. The
  // checks are EXPECT because gtest's ASSERT works only in functions that return void.
  Lines DumpOf(const std::string& data, vellum::TStringsRevision revision = vellum::srCurrent) {
    EXPECT_TRUE(Seed("App", "B", REG_BINARY, data));
    V.SetStringsRevision(revision);
    vcl::TStringList list;
    V.GetStrings("B", list);
    // Reading the lines must not leave the key open.
    EXPECT_FALSE(V.KeyOpen());
    Lines lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
    return lines;
  }
};

TEST_F(Dump, SevenBytes) {
  const Lines lines = DumpOf(Bytes({0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x00, 0x21}));
  ASSERT_EQ(lines.size(), 1u);
  // The first asterisk stands at column 42, counted from 0, however few bytes there are: the
  // offset and hex digits take 20 characters here, and 22 spaces fill the rest. With 7 characters
  // between two asterisks the length is 42 + 9 = 51.
  EXPECT_EQ(lines[0], "0000 48656C6C 6F0021" + std::string(22, ' ') + "*Hello.!*");
  EXPECT_EQ(lines[0].size(), 51u);
}

TEST_F(Dump, SeventeenBytes) {
  const Lines lines = DumpOf("ABCDEFGHIJKLMNOPQ");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0000 41424344 45464748 494A4B4C 4D4E4F50  *ABCDEFGHIJKLMNOP*");
  EXPECT_EQ(lines[0].size(), 60u);
  EXPECT_EQ(lines[1], "0010 51" + std::string(35, ' ') + "*Q*");
  EXPECT_EQ(lines[1].size(), 45u);
}

// A length that is a multiple of 16 must not produce an empty line at the end.
TEST_F(Dump, SixteenAndThirtyTwoBytesEndWithAFullLine) {
  const std::string sixteen(16, 'a');
  Lines lines = DumpOf(sixteen);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "0000 61616161 61616161 61616161 61616161  *aaaaaaaaaaaaaaaa*");
  lines = DumpOf(sixteen + sixteen);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "0010 61616161 61616161 61616161 61616161  *aaaaaaaaaaaaaaaa*");
}

TEST_F(Dump, OneByteIsOneLine) {
  const Lines expected = {"0000 7F" + std::string(35, ' ') + "*\x7F*"};
  EXPECT_EQ(DumpOf(Bytes({0x7F})), expected);
  EXPECT_EQ(DumpOf(Bytes({0x7F}), vellum::srEarlier), expected);
  EXPECT_EQ(expected[0].size(), 45u);
}

TEST_F(Dump, CharacterColumn) {
  // 20 (decimal) to 127 stand for themselves; below 20 and above 127 are dots.
  const Lines lines = DumpOf(Bytes({0, 19, 20, 31, 32, 'z', 127, 128, 255}));
  ASSERT_EQ(lines.size(), 1u);
  // Both limits are tested from each side: 13 hex is a dot and 14 hex stands for itself, as 7F
  // does while 80 is a dot again. Control characters from 20 on therefore reach the line raw.
  EXPECT_EQ(lines[0], "0000 0013141F 207A7F80 FF" + std::string(17, ' ') + "*.." +
                          Bytes({20, 31, 32, 'z', 127}) + "..*");
}

TEST_F(Dump, PlacementValue) {
  std::string data(44, '\0');
  data[0] = 0x2C;
  const Lines lines = DumpOf(data);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 14), "0000 2C000000 ");
  EXPECT_EQ(lines[1].substr(0, 5), "0010 ");
  // 44 bytes split into 16, 16 and 12, so the last line has three groups and wider padding.
  EXPECT_EQ(lines[2], "0020 00000000 00000000 00000000" + std::string(11, ' ') + "*............*");
}

TEST_F(Dump, OffsetsCountModulo65536) {
  // 65537 is 4096 full lines and one byte more, the smallest size whose last offset, 65536, no
  // longer fits four digits and starts again at 0000.
  std::string data(65537, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  const Lines lines = DumpOf(data);
  ASSERT_EQ(lines.size(), 4097u);
  EXPECT_EQ(lines[1].substr(0, 4), "0010");
  EXPECT_EQ(lines[4095].substr(0, 4), "FFF0");
  EXPECT_EQ(lines[4096].substr(0, 4), "0000");
  EXPECT_EQ(lines[4096], "0000 00" + std::string(35, ' ') + "*.*");  // byte 65536 is 0
  // The last line is left out because its single byte makes it only 45 long. ASSERT stops at the
  // first bad line instead of reporting thousands.
  for (size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i].size(), 60u) << "line " << i;
}

TEST(DumpHelpers, HexDigits) {
  EXPECT_EQ(TVellum::ByteToHex(0x00), "00");
  EXPECT_EQ(TVellum::ByteToHex(0x0F), "0F");
  EXPECT_EQ(TVellum::ByteToHex(0xA5), "A5");
  EXPECT_EQ(TVellum::ByteToHex(0xFF), "FF");
  EXPECT_EQ(TVellum::WordToHex(0xBEEF), "BEEF");
  // The argument is wider than the result, and the upper half is dropped, just as the offsets
  // above wrap.
  EXPECT_EQ(TVellum::WordToHex(0x12345678), "5678");  // only the low 16 bits
  EXPECT_EQ(TVellum::WordToHex(0), "0000");
  EXPECT_EQ(TVellum::LongToHex(0x0001ABCD), "0001ABCD");
  EXPECT_EQ(TVellum::LongToHex(0xFFFFFFFF), "FFFFFFFF");
}

TEST(DumpHelpers, PadRight) {
  EXPECT_EQ(TVellum::PadRight("ab", 5), "ab   ");
  EXPECT_EQ(TVellum::PadRight("abcde", 5), "abcde");
  EXPECT_EQ(TVellum::PadRight("abcdefg", 5), "abcdefg");  // never cut
  EXPECT_EQ(TVellum::PadRight("", 0), "");
  // A width below the length adds nothing, and a negative one must not turn into a huge unsigned
  // count.
  EXPECT_EQ(TVellum::PadRight("x", -3), "x");
}

}  // namespace
}  // namespace vellum_test
