/*
 * Fits a polynomial to collected points by least squares, using a small dense matrix type.
 * addPoint gathers the points, fit solves the normal equations, and getCoefficient then reads the
 * results by power. Matrix operations do not stop when memory runs out: the result carries a
 * failed flag that passes from operand to result, and fit tests it once before it replaces the
 * coefficients.
 */
#include "math/tPolyFit.h"

#include <cmath>

#include "qxrt/codes.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/math/tPolyFit"};

bool inside(int32_t index, int32_t count) noexcept { return index >= 0 && index < count; }

}  // namespace

// ---- tPolyFitMatrix

tPolyFitMatrix::tPolyFitMatrix() noexcept : tPolyFitMatrix(1, 1) {}

// Negative sizes become 0, and a new matrix starts with ones on its diagonal and zeros elsewhere,
// also when it is not square.
tPolyFitMatrix::tPolyFitMatrix(int32_t rows, int32_t columns) noexcept
    : _columns(columns > 0 ? columns : 0), _rows(rows > 0 ? rows : 0) {
  // Multiplied in 64 bits, since the product of two 32-bit sizes may not fit in 32.
  const int64_t count = int64_t{_rows} * _columns;
  for (int64_t n = 0; n < count; ++n) {
    if (!_elements.append(0.0)) {
      _failed = true;
      break;
    }
  }
  setIdentity();
}

tPolyFitMatrix& tPolyFitMatrix::operator=(const tPolyFitMatrix& other) noexcept {
  if (this == &other) return *this;
  tPolyFitMatrix copy(other._rows, other._columns);
  for (int32_t i = 0; i < other._rows; ++i) {
    for (int32_t j = 0; j < other._columns; ++j) copy.set(i, j, other.at(i, j));
  }
  // The source's flag travels with the copy, so that assigning a failed matrix does not make it
  // look usable.
  copy._failed = copy._failed || other._failed;
  return *this = static_cast<tPolyFitMatrix&&>(copy);
}

double tPolyFitMatrix::at(int32_t i, int32_t j) const noexcept {
  if (_failed || !inside(i, _rows) || !inside(j, _columns)) return 0.0;
  // Elements lie row by row: with 3 columns, row 1 and column 2 is element 1 * 3 + 2 = 5.
  return _elements[static_cast<size_t>(i) * static_cast<size_t>(_columns) + static_cast<size_t>(j)];
}

void tPolyFitMatrix::set(int32_t i, int32_t j, double value) noexcept {
  if (_failed || !inside(i, _rows) || !inside(j, _columns)) return;
  _elements[static_cast<size_t>(i) * static_cast<size_t>(_columns) + static_cast<size_t>(j)] = value;
}

void tPolyFitMatrix::fill(double value) noexcept {
  if (_failed) return;
  for (size_t n = 0; n < _elements.size(); ++n) _elements[n] = value;
}

void tPolyFitMatrix::setIdentity() noexcept {
  fill(0.0);
  const int32_t diagonal = _rows < _columns ? _rows : _columns;
  for (int32_t i = 0; i < diagonal; ++i) set(i, i, 1.0);
}

tPolyFitMatrix tPolyFitMatrix::transpose(const tPolyFitMatrix& m) noexcept {
  tPolyFitMatrix t(m._columns, m._rows);
  t._failed = t._failed || m._failed;
  for (int32_t i = 0; i < m._rows; ++i) {
    for (int32_t j = 0; j < m._columns; ++j) t.set(j, i, m.at(i, j));
  }
  return t;
}

tPolyFitMatrix tPolyFitMatrix::multiply(const tPolyFitMatrix& a, const tPolyFitMatrix& b) noexcept {
  tPolyFitMatrix product(a._rows, b._columns);
  product._failed = product._failed || a._failed || b._failed;
  // Sizes that do not match return the product as constructed, with ones on its diagonal, and do
  // not raise the failed flag.
  if (a._columns != b._rows) return product;
  for (int32_t i = 0; i < a._rows; ++i) {
    for (int32_t j = 0; j < b._columns; ++j) {
      double sum = 0.0;
      for (int32_t l = 0; l < a._columns; ++l) sum += a.at(i, l) * b.at(l, j);
      product.set(i, j, sum);
    }
  }
  return product;
}

tPolyFitMatrix tPolyFitMatrix::minor(const tPolyFitMatrix& m, int32_t i, int32_t j) noexcept {
  // An index outside the matrix drops nothing, so that dimension keeps its full size.
  const bool dropRow = inside(i, m._rows);
  const bool dropColumn = inside(j, m._columns);
  tPolyFitMatrix result(m._rows - (dropRow ? 1 : 0), m._columns - (dropColumn ? 1 : 0));
  result._failed = result._failed || m._failed;
  for (int32_t r = 0; r < result._rows; ++r) {
    // Rows from the dropped one onward are taken one further down: without row 1 of three, result
    // rows 0 and 1 come from rows 0 and 2.
    const int32_t from = dropRow && r >= i ? r + 1 : r;
    for (int32_t c = 0; c < result._columns; ++c) result.set(r, c, m.at(from, dropColumn && c >= j ? c + 1 : c));
  }
  return result;
}

double tPolyFitMatrix::determinant(const tPolyFitMatrix& m) noexcept {
  bool failed = false;
  return determinant(m, failed);
}

// Expands along the first column and calls itself on each minor until one element is left, so the
// work grows with the factorial of the size. The flag is only ever raised, which lets one variable
// serve the whole recursion. For rows (1, 2) and (3, 4) the sum is 1 * 4 - 3 * 2 = -2.
double tPolyFitMatrix::determinant(const tPolyFitMatrix& m, bool& failed) noexcept {
  failed = failed || m._failed;
  if (m._rows != m._columns || m._rows == 0) return 0.0;
  if (m._rows == 1) return m.at(0, 0);
  double sum = 0.0;
  for (int32_t i = 0; i < m._rows; ++i) {
    const double sign = i % 2 == 0 ? 1.0 : -1.0;
    sum += sign * m.at(i, 0) * determinant(minor(m, i, 0), failed);
  }
  return sum;
}

double tPolyFitMatrix::minorDeterminant(const tPolyFitMatrix& m, int32_t i, int32_t j) noexcept {
  bool failed = false;
  return minorDeterminant(m, i, j, failed);
}

double tPolyFitMatrix::minorDeterminant(const tPolyFitMatrix& m, int32_t i, int32_t j, bool& failed) noexcept {
  if (m._rows != m._columns) return 0.0;
  return determinant(minor(m, i, j), failed);
}

tPolyFitMatrix tPolyFitMatrix::inverse(const tPolyFitMatrix& m) noexcept {
  tPolyFitMatrix result(m._rows, m._columns);
  result._failed = result._failed || m._failed;
  if (m._rows != m._columns) return result;
  // Handled apart because the minor of a single element has no rows, and determinant answers 0 for
  // that.
  if (m._rows == 1) {
    result.set(0, 0, 1.0 / m.at(0, 0));
    return result;
  }
  // A minor that could not be had reads 0; the inverse then carries the
  // failure.
  bool failed = false;
  const double reciprocal = 1.0 / determinant(m, failed);
  for (int32_t i = 0; i < m._rows; ++i) {
    for (int32_t j = 0; j < m._columns; ++j) {
      const double sign = (i + j) % 2 == 0 ? 1.0 : -1.0;
      result.set(i, j, sign * minorDeterminant(m, i, j, failed) * reciprocal);
    }
  }
  result._failed = result._failed || failed;
  return result;
}

// ---- tPolyFit

void tPolyFit::addPoint(nQXMDBG100::tStatus2& status, double x, double y) noexcept {
  if (status.isFatal()) return;
  if (!_x.append(x)) return setCode(status, qxrt::kStatus2MemoryFull, 101);
  // A point whose y cannot be kept leaves no x behind.
  if (!_y.append(y)) {
    _x.truncate(_x.size() - 1);
    setCode(status, qxrt::kStatus2MemoryFull, 104);
  }
}

void tPolyFit::fit(int32_t order, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // The count comes from the x values alone and also indexes the y values; addPoint keeps both
  // lists equally long.
  const auto points = static_cast<int32_t>(_x.size());
  const int32_t unknowns = order + 1;
  tPolyFitMatrix a(points, unknowns);
  tPolyFitMatrix y(points, 1);
  for (int32_t k = 0; k < points; ++k) {
    // One row holds the powers of one x from 0 up: x = 3 with order 2 gives 1, 3, 9. Column p
    // therefore belongs to coefficient p.
    for (int32_t p = 0; p < unknowns; ++p) a.set(k, p, std::pow(_x[static_cast<size_t>(k)], p));
    y.set(k, 0, _y[static_cast<size_t>(k)]);
  }
  const tPolyFitMatrix t = tPolyFitMatrix::transpose(a);
  tPolyFitMatrix w = tPolyFitMatrix::multiply(t, a);
  w = tPolyFitMatrix::inverse(w);
  // The order fixes the sizes: the square inverse times the transpose has one row per unknown and
  // one column per point, and multiplying by y leaves a single column of coefficients.
  w = tPolyFitMatrix::multiply(w, t);
  w = tPolyFitMatrix::multiply(w, y);
  // A failure in the transpose or in any intermediate product has reached w by now. Returning here
  // leaves the coefficients of an earlier fit untouched.
  if (a.failed() || y.failed() || w.failed()) return setCode(status, qxrt::kStatus2MemoryFull, 126);

  _coefficients.clear();
  for (int32_t p = 0; p < unknowns; ++p) {
    if (!_coefficients.append(w.at(p, 0))) return setCode(status, qxrt::kStatus2MemoryFull, 131);
  }
}

double tPolyFit::getCoefficient(int32_t index, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return 0.0;
  if (inside(index, static_cast<int32_t>(_coefficients.size()))) return _coefficients[static_cast<size_t>(index)];
  // An index outside the list answers 0.0, and an error is set only when the list itself ran out
  // of memory; without that, asking for a power above the fitted order leaves the status
  // unchanged.
  if (_coefficients.failed()) setCode(status, qxrt::kStatus2MemoryFull, 140);
  return 0.0;
}

}  // namespace nQXDMM220
