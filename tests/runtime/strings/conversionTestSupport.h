#pragma once
// Runs a buffer converter into an exact-size heap buffer that starts filled
// with '~', so a test sees every unit written and every unit left alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "qxerr/tFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"

namespace qxtest {

inline constexpr size_t kCountOnly = SIZE_MAX;
inline constexpr int64_t kInvalid = qxrt::kTextNotConvertible;
inline constexpr int64_t kShort = qxrt::kBufferTooShort;

template <class InT, class OutT>
struct tConversionRun {
  std::basic_string<OutT> buffer;  // the whole output buffer afterwards
  size_t count;
  int64_t code;
  std::string file;
};

template <class InT, class OutT>
tConversionRun<InT, OutT> runConversion(size_t (*convert)(const InT*, size_t, OutT*, size_t, tFixedStatus&,
                                                          nString::tConversionMode) noexcept,
                                        const std::basic_string<InT>& input, size_t capacity,
                                        nString::tConversionMode mode) {
  // The input, too, sits in a buffer of its exact size.
  std::unique_ptr<InT[]> in(new InT[input.size()]);
  input.copy(in.get(), input.size());
  std::unique_ptr<OutT[]> out;
  if (capacity != kCountOnly) {
    out.reset(new OutT[capacity]);
    for (size_t i = 0; i < capacity; ++i) out[i] = OutT('~');
  }
  tFixedStatus status = tFixedStatus::make();
  size_t count = convert(in.get(), input.size(), out.get(), capacity, status, mode);
  tConversionRun<InT, OutT> run{{}, count, status.code, status.file};
  if (out) run.buffer.assign(out.get(), capacity);
  return run;
}

// One row of a conversion table: the input, and the whole output buffer, the
// count and the status code it must give.
template <class InT, class OutT>
struct tConversionCase {
  std::basic_string<InT> input;
  nString::tConversionMode mode;
  size_t capacity;
  std::basic_string<OutT> buffer;
  size_t count;
  int64_t code;
};

// Runs every row through `convert` (traced by its narrow text) and checks it.
template <class InT, class OutT, size_t N>
void expectConversions(size_t (*convert)(const InT*, size_t, OutT*, size_t, tFixedStatus&,
                                         nString::tConversionMode) noexcept,
                       const tConversionCase<InT, OutT> (&cases)[N]) {
  for (const auto& c : cases) {
    auto run = runConversion(convert, c.input, c.capacity, c.mode);
    const std::string& narrow = [&]() -> const std::string& {
      if constexpr (std::is_same_v<InT, char>) {
        return c.input;
      } else {
        return c.buffer;
      }
    }();
    SCOPED_TRACE(testing::PrintToString(narrow) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(run.buffer, c.buffer);
    EXPECT_EQ(run.count, c.count);
    EXPECT_EQ(run.code, c.code);
  }
}

}  // namespace qxtest
