#pragma once
// printf-style pieces appended to the runtime's growable text, as the
// calibration verification texts of both drivers are built. A growth that
// fails sets the text's sticky failure flag; the caller reports it once.

#include <cstdarg>
#include <cstdio>

#include "qxstd/String.h"

namespace nQXDMM220 {

// One piece of at most 255 characters.
inline void appendFormatted(qxstd::string& text, const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));

inline void appendFormatted(qxstd::string& text, const char* format, ...) noexcept {
  char piece[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(piece, sizeof piece, format, arguments);
  va_end(arguments);
  text.append(piece);
}

}  // namespace nQXDMM220
