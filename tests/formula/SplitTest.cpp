// Why the harness checks worked rows entry by entry: X·(X + Y) = 3 has two
// entries for X. A derivative given to the wrong occurrence (the split
// swapped) leaves the column sum, and so every difference check, unchanged;
// only the row's stated entries show it.
#include <gtest/gtest.h>

#include "support/Harness.h"
#include "support/Sites.h"

namespace {

using qv::formula::Entry;
using qv::formula::Listed;
using qv::formula::V;

TEST(Split, ASwappedSplitPassesTheDifferencesButNotTheWorkedRow) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "as written");
    qvtest::SiteModel m;
    auto& X = m.Named<QV_REALVARIABLE>("X", 2.0);
    auto& Y = m.Named<QV_REALVARIABLE>("Y", 0.5);
    m.sites = [&](qv::Walker& w) {
      const qv::SiteRow row = qv::EquationRow(1, "PRODUCT");
      if (!swapped) {
        w.Eq(row, V(X) * (V(X) + V(Y)) - 3.0);
      } else {
        // The first X's derivative is (X + Y), the second's X: here the
        // other way round.
        w.Eq(row, Listed([&] { return X.Real() * (X.Real() + Y.Real()) - 3.0; }, Entry(X, [&] { return X.Real(); }),
                         Entry(X, [&] { return X.Real() + Y.Real(); }), Entry(Y, [&] { return X.Real(); })));
      }
    };
    qvtest::ModelSystem s(m);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_TRUE(qvtest::DerivativesMatch(s));
    EXPECT_TRUE(qvtest::ProtocolHolds(s));
    const ::testing::AssertionResult worked = qvtest::RowHolds(s, "PRODUCT", {{"X", 2.5}, {"X", 2.0}, {"Y", 2.0}});
    EXPECT_EQ(static_cast<bool>(worked), !swapped) << worked.message();
  }
}

}  // namespace
