#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "qvhost/BubbleCrossing.h"

namespace {

// A measure that crosses 0 at 350 K, rising with T, as a liquid's vapour sum
// does; NaN at the points listed, as a correlation may give where it fails.
struct Holed {
  std::vector<double> holes;
  double operator()(double t) const {
    for (double h : holes)
      if (std::fabs(t - h) < 1e-9) return std::nan("");
    return (t - 350.0) / 50.0;
  }
};

}  // namespace

// The bracket's steps and the regula falsi's points step around a point
// the measure cannot be taken at, and find the crossing all the same.
TEST(BubbleCrossing, APointWithoutANumberIsSteppedAround) {
  struct Row {
    const char* what;
    double t;
    std::vector<double> holes;
  };
  // From 400 K the bracket goes down 10 K, then 20: 390, 370, 330.
  const std::vector<Row> table = {
      {"no hole", 400.0, {}},
      {"a hole at the bracket's first step", 400.0, {390.0}},
      {"a hole at the step that brackets it", 400.0, {330.0}},
      {"going up, a hole at the step that brackets it", 300.0, {310.0, 330.0, 370.0}},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    const Holed excess{row.holes};
    int past = 9;
    const double t = qvhost::BubbleCrossing(excess, row.t, excess(row.t), 100.0, 1000.0, &past);
    EXPECT_EQ(past, 0);
    EXPECT_NEAR(t, 350.0, 1e-5);
  }
}

// A bubble point below the data is said as such, not as a number.
TEST(BubbleCrossing, BelowTheDataItIsPast) {
  int past = 0;
  const double t =
      qvhost::BubbleCrossing([](double at) { return (at - 50.0) / 50.0; }, 400.0, 7.0, 100.0, 1000.0, &past);
  EXPECT_EQ(past, -1);
  EXPECT_TRUE(std::isnan(t));
}
