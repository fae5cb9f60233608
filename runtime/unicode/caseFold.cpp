/*
 * Looks up the case folding of a code point, which is one to three code points long. Both exported
 * functions share one template, and a value outside the table's ranges folds to itself.
 */
#include "qxrt/caseFold.h"

namespace {

struct tCaseFoldRow {
  uint32_t codePoint;
  uint32_t f1, f2, f3;
};

struct tCaseFoldRange {
  uint32_t first;
  uint32_t last;
  const tCaseFoldRow* rows;
};

#include "caseFoldTable.inc"

template <class CodePoint>
int fold(CodePoint codePoint, CodePoint out[3]) {
  auto value = static_cast<uint32_t>(codePoint);
  for (const tCaseFoldRange& range : kCaseFoldRanges) {
    if (value < range.first || value > range.last) continue;
    // Rows are indexed by distance from first, so a range needs a row for each value it spans, in
    // order.
    const tCaseFoldRow& row = range.rows[value - range.first];
    out[0] = static_cast<CodePoint>(row.f1);
    if (row.f2 == 0) return 1;
    out[1] = static_cast<CodePoint>(row.f2);
    if (row.f3 == 0) return 2;
    out[2] = static_cast<CodePoint>(row.f3);
    return 3;
  }
  out[0] = codePoint;
  return 1;
}

}  // namespace

int caseFoldCodePoint(uint32_t codePoint, uint32_t out[3]) noexcept { return fold(codePoint, out); }

int caseFoldUtf32(char32_t codePoint, char32_t out[3]) noexcept { return fold(codePoint, out); }
