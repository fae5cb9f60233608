#pragma once
// The family seam's time read as the engine tests script it: a recording
// timeAttributeReadCallback that answers from a script.

#include <string>
#include <vector>

#include "qxivi/types.h"

namespace geltest {

struct tTimeRead {
  ViAttr attribute;
  std::string channel;
};

// The answers of the next reads in order; the last one keeps answering. With
// no script a read answers 0 and 0.0.
void scriptTimeRead(ViStatus result, ViReal64 value);
std::vector<tTimeRead> timeReads();
void resetSeam();

}  // namespace geltest
