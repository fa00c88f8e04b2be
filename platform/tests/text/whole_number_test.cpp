#include "platform/text/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace korv {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The numbers a file may hold against the edges of each type: what fits
// converts as C would, what does not is refused or held at the nearest
// limit, and nothing is ever wrapped (1.7e38 into 32 bits is no -2147483648).
TEST(WholeNumber, FitsOrIsRefusedOrSaturates) {
  struct Case {
    double value;
    std::optional<std::int32_t> truncated;
    std::optional<std::int32_t> rounded;
    std::int32_t saturated;
  } cases[] = {
      {3000.7, 3000, 3001, 3000},
      {-3000.7, -3000, -3001, -3000},
      {-0.4, 0, 0, 0},
      {2.5, 2, 3, 2},
      {-2.5, -2, -3, -2},
      {2147483647.0, 2147483647, 2147483647, 2147483647},
      {2147483647.9, 2147483647, std::nullopt, 2147483647},
      {2147483648.0, std::nullopt, std::nullopt, 2147483647},  // 2^31
      {-2147483648.0, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
      {-2147483648.9, -2147483647 - 1, std::nullopt, -2147483647 - 1},
      {-2147483649.0, std::nullopt, std::nullopt, -2147483647 - 1},
      {1.7e38, std::nullopt, std::nullopt, 2147483647},
      {-1.7e38, std::nullopt, std::nullopt, -2147483647 - 1},
      {kInf, std::nullopt, std::nullopt, 2147483647},
      {-kInf, std::nullopt, std::nullopt, -2147483647 - 1},
      {kNan, std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TruncatedIfFits<std::int32_t>(c.value), c.truncated);
    EXPECT_EQ(RoundedIfFits<std::int32_t>(c.value), c.rounded);
    EXPECT_EQ(TruncatedSaturated<std::int32_t>(c.value), c.saturated);
  }
  // Other widths and unsigned types keep their own edges.
  EXPECT_EQ(TruncatedIfFits<std::int16_t>(32767.5), 32767);
  EXPECT_EQ(TruncatedIfFits<std::int16_t>(32768.0), std::nullopt);
  EXPECT_EQ(TruncatedIfFits<std::uint32_t>(4294967295.0), 4294967295u);
  EXPECT_EQ(TruncatedIfFits<std::uint32_t>(-1.0), std::nullopt);
  EXPECT_EQ(TruncatedIfFits<std::uint32_t>(-0.5), 0u);
  EXPECT_EQ(TruncatedIfFits<std::int64_t>(9223372036854775807.0), std::nullopt);  // that is 2^63
  EXPECT_EQ(TruncatedIfFits<std::int64_t>(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(RoundedSaturated<std::int16_t>(1e9), 32767);
  EXPECT_EQ(RoundedSaturated<std::int16_t>(-1e9), -32768);
}

TEST(WholeNumber, TextShowsTheWholeNumberWhateverItsSize) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {3000.7, "3000"},
      {-0.4, "0"},
      {-3000.7, "-3000"},
      {2147483648.0, "2147483648"},
      {-2147483649.0, "-2147483649"},
      {1e20, "100000000000000000000"},
      {-1.7014117331926443e38, "-170141173319264429905852091742258462720"},
      {kNan, "nan"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncatedText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace korv
