/*
 * Follows a memory stream's size and position through writes, reads and resizing. Both kinds of
 * access move one shared position; Read returns what is left, while ReadBuffer raises if it cannot
 * deliver everything asked for.
 */
#include <vcl/Classes.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using vcl::TMemoryStream;

TEST(TMemoryStream, WriteGrowsAndReadFollowsThePosition) {
  TMemoryStream s;
  EXPECT_EQ(s.Size(), 0);
  s.WriteBuffer("TPF0", 4);
  EXPECT_EQ(s.Size(), 4);
  EXPECT_EQ(s.Position(), 4);
  // One length byte, 8, and eight letters make 9 bytes, which bring the size to 4 + 9 = 13. The T
  // ends the hex escape, as it is no hex digit.
  EXPECT_EQ(s.Write("\x08TCompReg", 9), 9);
  EXPECT_EQ(s.Size(), 13);
  EXPECT_EQ(std::memcmp(s.Memory(), "TPF0\x08TCompReg", 13), 0);

  s.SetPosition(0);
  char sig[4];
  s.ReadBuffer(sig, 4);
  EXPECT_EQ(std::memcmp(sig, "TPF0", 4), 0);
  char rest[20] = {};
  EXPECT_EQ(s.Read(rest, 20), 9);  // as much as there is
  EXPECT_EQ(s.Read(rest, 1), 0);
  EXPECT_EQ(s.Position(), 13);
}

TEST(TMemoryStream, ReadBufferPastTheEndRaisesStreamReadError) {
  TMemoryStream s;
  s.Write("ab", 2);
  s.SetPosition(1);
  char buf[4];
  try {
    // One byte is left after position 1, so a request for two must raise.
    s.ReadBuffer(buf, 2);
    ADD_FAILURE() << "no exception";
  } catch (const vcl::EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  s.SetPosition(2);
  EXPECT_THROW(s.ReadBuffer(buf, 1), vcl::EReadError);
  // Asking for nothing succeeds even at the very end.
  EXPECT_NO_THROW(s.ReadBuffer(buf, 0));
}

TEST(TMemoryStream, SetSizeOverwriteAndClear) {
  TMemoryStream s;
  s.SetSize(8);
  EXPECT_EQ(s.Size(), 8);
  EXPECT_EQ(s.Position(), 0);
  s.SetPosition(6);
  // From position 6 the three bytes reach 6 + 3 = 9, one past the old size of 8.
  s.Write("xyz", 3);  // overwrites two bytes and appends one
  EXPECT_EQ(s.Size(), 9);
  EXPECT_EQ(std::memcmp(s.Memory() + 6, "xyz", 3), 0);
  s.SetSize(4);  // the position follows a shrinking buffer
  EXPECT_EQ(s.Position(), 4);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

}  // namespace
