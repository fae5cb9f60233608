#pragma once
// Least-squares polynomial fit through the normal equations, with the small
// dense matrix it needs. The inverse is computed from cofactors and
// determinants (recursive expansion along the first column), so it is meant
// for the few unknowns of a low-order fit: order 3 gives a 4 x 4 system.
// There is no pivoting and no test for a singular system: fewer distinct x
// values than unknowns give infinite or NaN coefficients, which the caller
// checks.
//
// Storage comes from the platform allocator; a matrix or array that could
// not grow carries a failure flag instead, every matrix built from it
// carries the flag too, and the fit records -50352.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxslgen/tGrowableArray.h"

namespace nQXDMM220 {

class tPolyFitMatrix {
 public:
  // The 1 x 1 matrix holding 1.
  tPolyFitMatrix() noexcept;
  // The rows x columns identity: ones on the diagonal up to the smaller
  // dimension. A negative dimension counts as 0.
  tPolyFitMatrix(int32_t rows, int32_t columns) noexcept;
  virtual ~tPolyFitMatrix() = default;
  tPolyFitMatrix(const tPolyFitMatrix&) = delete;
  tPolyFitMatrix(tPolyFitMatrix&&) noexcept = default;
  tPolyFitMatrix& operator=(tPolyFitMatrix&&) noexcept = default;
  // Copies the dimensions and the elements.
  tPolyFitMatrix& operator=(const tPolyFitMatrix& other) noexcept;

  int32_t rows() const noexcept { return _rows; }
  int32_t columns() const noexcept { return _columns; }
  // Some storage could not be had (here or in a matrix this one was made
  // from); the elements then read 0.
  bool failed() const noexcept { return _failed; }

  // Element (i, j); 0 outside the matrix or without storage.
  double at(int32_t i, int32_t j) const noexcept;
  // Nothing outside the matrix or without storage.
  void set(int32_t i, int32_t j, double value) noexcept;

  void fill(double value) noexcept;
  void setIdentity() noexcept;

  // columns x rows, element (j, i) = m(i, j).
  static tPolyFitMatrix transpose(const tPolyFitMatrix& m) noexcept;
  // a.rows x b.columns: the product when a.columns = b.rows, else the
  // identity of that shape.
  static tPolyFitMatrix multiply(const tPolyFitMatrix& a, const tPolyFitMatrix& b) noexcept;
  // m without row i and column j; an index outside the matrix removes
  // nothing in its dimension.
  static tPolyFitMatrix minor(const tPolyFitMatrix& m, int32_t i, int32_t j) noexcept;
  // 0 for an empty or non-square matrix.
  static double determinant(const tPolyFitMatrix& m) noexcept;
  static double minorDeterminant(const tPolyFitMatrix& m, int32_t i, int32_t j) noexcept;
  // 1 x 1: the reciprocal. Square: the cofactor of (i, j) at (i, j) over the
  // determinant, without transposition, which is the inverse of the
  // symmetric matrices a fit inverts. Non-square: the identity of m's shape.
  static tPolyFitMatrix inverse(const tPolyFitMatrix& m) noexcept;

 private:
  // The same, setting `failed` when a minor could not be had.
  static double determinant(const tPolyFitMatrix& m, bool& failed) noexcept;
  static double minorDeterminant(const tPolyFitMatrix& m, int32_t i, int32_t j, bool& failed) noexcept;

  // Row-major, element (i, j) at i x columns + j.
  int32_t _columns = 0;
  int32_t _rows = 0;
  nQXSLGEN300::tGrowableArray<double> _elements;
  bool _failed = false;
};

class tPolyFit {
 public:
  tPolyFit() noexcept = default;
  virtual ~tPolyFit() = default;
  tPolyFit(const tPolyFit&) = delete;
  tPolyFit& operator=(const tPolyFit&) = delete;

  // Appends the point; -50352 when it cannot be kept. Nothing on an error
  // status.
  void addPoint(nQXMDBG100::tStatus2& status, double x, double y) noexcept;
  // The order + 1 coefficients of the least-squares polynomial through the
  // points, lowest power first; -50352 when storage fails. Nothing on an
  // error status.
  void fit(int32_t order, nQXMDBG100::tStatus2& status) noexcept;
  // The coefficient of x^index; 0.0 on an error status and for an index the
  // fit did not give, with -50352 when the coefficients could not be kept.
  double getCoefficient(int32_t index, nQXMDBG100::tStatus2& status) noexcept;

 private:
  nQXSLGEN300::tGrowableArray<double> _x;
  nQXSLGEN300::tGrowableArray<double> _y;
  nQXSLGEN300::tGrowableArray<double> _coefficients;
};

}  // namespace nQXDMM220
