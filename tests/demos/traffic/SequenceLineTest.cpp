// The sequence line on its own, without a window: the design-time lines, the 255-character
// window in which identifiers are searched, and text of any bytes.
#include <SequenceLine.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/Graphics.h>
#include <vcl/SysUtils.h>

namespace {

using Lamps = std::array<std::optional<vcl::TColor>, TrafficLampCount>;
constexpr std::nullopt_t Keep = std::nullopt;

TEST(DefaultSequenceLines, HaveTheirDesignedLengthsAndColumns) {
  const std::vector<size_t> lengths = {47, 47, 49, 49, 49, 50, 50, 47};
  const auto& lines = DefaultSequenceLines();
  ASSERT_EQ(lines.size(), lengths.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(lines[i].size(), lengths[i]);
    // The first signal starts in column 6, the second in column 29.
    EXPECT_EQ(lines[i].substr(5, 2), "cl");
    EXPECT_EQ(lines[i].substr(28, 2), "cl");
    EXPECT_EQ(lines[i][27], ' ');
  }
}

TEST(DefaultSequenceLines, RunEachSignalThroughItsPhases) {
  const vcl::TColor G = vcl::clGray, R = vcl::clRed, Y = vcl::clYellow, N = vcl::clGreen;
  const std::vector<std::pair<int32_t, Lamps>> expected = {
      {4000, {G, G, N, R, G, G}}, {800, {G, Y, G, R, G, G}},  {800, {G, Y, G, R, Y, G}},
      {800, {R, G, G, R, Y, G}},  {3000, {R, G, G, G, G, N}}, {800, {R, G, G, G, Y, G}},
      {800, {R, Y, G, G, Y, G}},  {800, {R, Y, G, R, G, G}},
  };
  const auto& lines = DefaultSequenceLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const TSequenceStep step = ParseSequenceLine(lines[i]);
    EXPECT_EQ(step.Interval, expected[i].first);
    EXPECT_EQ(step.Lamps, expected[i].second);
  }
}

// Identifiers are searched only in the 255 characters that begin at the "cl" of the one before.
TEST(ParseSequenceLine, SearchesOnlyTheWindowAfterEachIdentifier) {
  struct Row {
    size_t blanks;  // between "clRed" and "clBlue"
    Lamps lamps;
  };
  const std::vector<Row> rows = {
      {200, {vcl::clRed, vcl::clBlue, vcl::clLime, Keep, Keep, Keep}},
      // clRed, the blanks and clBlue fill exactly 255 characters: clBlue is whole, clLime out.
      {244, {vcl::clRed, vcl::clBlue, Keep, Keep, Keep, Keep}},
      // clBlue is cut to clBlu, which is no colour but uses up lamp 2; nothing after it counts.
      {245, {vcl::clRed, Keep, Keep, Keep, Keep, Keep}},
      // Only "cl" is left inside the window.
      {248, {vcl::clRed, Keep, Keep, Keep, Keep, Keep}},
      // Not even the "cl" of clBlue lies inside the window.
      {250, {vcl::clRed, Keep, Keep, Keep, Keep, Keep}},
  };
  for (const Row& row : rows) {
    const std::string line = "100 clRed" + std::string(row.blanks, ' ') + "clBlue,clLime";
    SCOPED_TRACE("blanks " + std::to_string(row.blanks));
    const TSequenceStep step = ParseSequenceLine(line);
    EXPECT_EQ(step.Interval, 100);
    EXPECT_EQ(step.Lamps, row.lamps);
  }
}

TEST(ParseSequenceLine, ConversionErrorNamesTheIntervalText) {
  try {
    ParseSequenceLine("clRed,clGray,clGray    clRed,clYellow,clGray");
    FAIL() << "no conversion error";
  } catch (const vcl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "'clRed,clGray,clGray' is not a valid integer value");
  }
}

// Whatever the text, parsing either gives a step or raises the conversion error.
TEST(ParseSequenceLine, AcceptsTextOfAnyBytes) {
  std::mt19937 random(20261220);
  const std::string alphabet = std::string("cl ,$0123456789-+RedGrayclBlue") + '\0' + '\xff' + '\t';
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    const size_t length = random() % 600;
    for (size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
    try {
      const TSequenceStep step = ParseSequenceLine(line);
      for (const auto& lamp : step.Lamps) {
        if (lamp) {
          std::string name;
          EXPECT_TRUE(vcl::ColorToIdent(*lamp, name)) << "colour " << *lamp;
        }
      }
    } catch (const vcl::EConvertError&) {
      ASSERT_NE(line.find(' '), std::string::npos) << "conversion error without an interval";
    }
  }
}

}  // namespace
