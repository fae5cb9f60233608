// The least-squares fit and its matrix: exact fits, a singular system, the
// coefficient bounds, the matrix shapes, and refused storage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "allocationSweep.h"
#include "math/tPolyFit.h"
#include "qxrt/codes.h"

namespace polyfittest {
namespace {

using nQXDMM220::tPolyFit;
using nQXDMM220::tPolyFitMatrix;
using nQXMDBG100::tStatus2;

struct tPoint {
  double x;
  double y;
};

std::vector<double> fitted(const std::vector<tPoint>& points, int32_t order, tStatus2& status) {
  tPolyFit fit;
  for (const tPoint& p : points) fit.addPoint(status, p.x, p.y);
  fit.fit(order, status);
  std::vector<double> c;
  for (int32_t i = 0; i <= order; ++i) c.push_back(fit.getCoefficient(i, status));
  return c;
}

TEST(PolyFit, ExactPolynomialsComeBackLowestPowerFirst) {
  struct tCase {
    const char* what;
    std::vector<tPoint> points;
    int32_t order;
    std::vector<double> coefficients;
  };
  std::vector<tPoint> cubic;
  for (int k = 0; k < 11; ++k) {
    const double x = -1.0 + 0.2 * k;
    cubic.push_back({x, 1 + 0.5 * x - 0.01 * x * x * x});
  }
  const tCase cases[] = {
      {"a line through four points", {{0, 1}, {1, 3}, {2, 5}, {3, 7}}, 1, {1, 2}},
      {"eleven points on a cubic", cubic, 3, {1, 0.5, 0, -0.01}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tStatus2 status;
    const std::vector<double> got = fitted(c.points, c.order, status);
    EXPECT_EQ(status.code, 0);
    ASSERT_EQ(got.size(), c.coefficients.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.coefficients[i], 1e-9) << i;
  }
}

// Fewer distinct x values than unknowns: the determinant is exactly 0 and no
// coefficient is finite; the fit itself reports nothing (its caller checks).
TEST(PolyFit, ASingularSystemGivesNonFiniteCoefficients) {
  tStatus2 status;
  const std::vector<double> got = fitted({{0, 1}, {1, 2}, {2, 0}}, 3, status);
  EXPECT_EQ(status.code, 0);
  for (double c : got) EXPECT_FALSE(std::isfinite(c)) << c;
}

TEST(PolyFit, CoefficientsOutsideTheFitAreZero) {
  tStatus2 status;
  tPolyFit fit;
  for (int k = 0; k < 5; ++k) fit.addPoint(status, k, 2.0 * k * k);
  fit.fit(3, status);
  EXPECT_NEAR(fit.getCoefficient(2, status), 2.0, 1e-9);
  EXPECT_EQ(fit.getCoefficient(5, status), 0.0);
  EXPECT_EQ(fit.getCoefficient(-1, status), 0.0);
  EXPECT_EQ(status.code, 0);

  tStatus2 failed;
  failed.setCode(-1, "test", "test", 1);
  EXPECT_EQ(fit.getCoefficient(2, failed), 0.0) << "nothing on an error status";
  fit.addPoint(failed, 9, 9);
  fit.fit(1, failed);
  EXPECT_EQ(failed.code, -1);
}

TEST(PolyFitMatrix, ShapesIdentitiesAndTheCofactorInverse) {
  const tPolyFitMatrix one;
  EXPECT_EQ(one.rows(), 1);
  EXPECT_EQ(one.columns(), 1);
  EXPECT_EQ(one.at(0, 0), 1.0);

  const tPolyFitMatrix wide(2, 3);
  EXPECT_EQ(wide.at(1, 1), 1.0);
  EXPECT_EQ(wide.at(1, 2), 0.0);

  // A 2 x 3 times a 2 x 2 does not multiply: the 2 x 2 identity.
  tPolyFitMatrix left(2, 3);
  left.fill(5.0);
  tPolyFitMatrix right(2, 2);
  right.fill(7.0);
  const tPolyFitMatrix product = tPolyFitMatrix::multiply(left, right);
  ASSERT_EQ(product.rows(), 2);
  ASSERT_EQ(product.columns(), 2);
  EXPECT_EQ(product.at(0, 0), 1.0);
  EXPECT_EQ(product.at(0, 1), 0.0);
  EXPECT_EQ(product.at(1, 1), 1.0);

  tPolyFitMatrix tall(3, 2);
  tall.fill(3.0);
  EXPECT_EQ(tPolyFitMatrix::determinant(tall), 0.0);
  const tPolyFitMatrix tallInverse = tPolyFitMatrix::inverse(tall);
  EXPECT_EQ(tallInverse.at(0, 0), 1.0) << "a non-square matrix has the identity of its shape as inverse";
  EXPECT_EQ(tallInverse.at(2, 1), 0.0);

  // A row or column outside removes nothing in that dimension.
  EXPECT_EQ(tPolyFitMatrix::minor(tall, 5, 0).rows(), 3);
  EXPECT_EQ(tPolyFitMatrix::minor(tall, 5, 0).columns(), 1);

  // The symmetric matrices a fit inverts: the inverse times the matrix is
  // the identity.
  tPolyFitMatrix s(3, 3);
  const double values[3][3] = {{4, 1, 2}, {1, 3, 0}, {2, 0, 5}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) s.set(i, j, values[i][j]);
  }
  EXPECT_DOUBLE_EQ(tPolyFitMatrix::determinant(s), 4 * 15 - 1 * 5 + 2 * (-6));
  const tPolyFitMatrix identity = tPolyFitMatrix::multiply(tPolyFitMatrix::inverse(s), s);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(identity.at(i, j), i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
  }
  tPolyFitMatrix scalar;
  scalar.set(0, 0, 4.0);
  EXPECT_EQ(tPolyFitMatrix::inverse(scalar).at(0, 0), 0.25);

  tPolyFitMatrix copy(1, 1);
  copy = s;
  EXPECT_EQ(copy.rows(), 3);
  EXPECT_EQ(copy.at(2, 2), 5.0);
}

// Every refused allocation of a cubic fit through eleven points ends in
// -50352 with nothing left allocated, or the fit is exact.
TEST(PolyFit, ARefusedAllocationGivesTheMemoryCode) {
  const qxtest::tSweepResult sweep = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        tStatus2 status;
        double c[4] = {};
        {
          tPolyFit fit;
          fail.arm();
          for (int k = 0; k < 11; ++k) fit.addPoint(status, k, 1.0 + k);
          fit.fit(3, status);
          for (int32_t i = 0; i < 4; ++i) c[i] = fit.getCoefficient(i, status);
          fail.disarm();
        }
        if (status.code == 0) {
          EXPECT_NEAR(c[0], 1.0, 1e-6);
          EXPECT_NEAR(c[1], 1.0, 1e-6);
        }
        return status.code;
      },
      {qxrt::kStatus2MemoryFull});
  EXPECT_GT(sweep.failedRuns, 10u);
}

}  // namespace
}  // namespace polyfittest
