#pragma once
// The result rule of code that chains IVI calls without a status object: a
// negative result ends the chain and is returned; otherwise the first
// warning is kept.

#include "qxivi/types.h"

namespace nQXDMM220 {

class tIviResult {
 public:
  // False when `r` ends the chain.
  bool take(ViStatus r) noexcept {
    if (r < 0) {
      _code = r;
      return false;
    }
    if (_code == 0) _code = r;
    return true;
  }
  ViStatus code() const noexcept { return _code; }

 private:
  ViStatus _code = 0;
};

}  // namespace nQXDMM220
