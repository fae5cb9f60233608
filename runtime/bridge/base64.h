#pragma once
// Base64 of the status bridge, over libb64.

#include <cstddef>
#include <cstdint>

#include "qxrt/ByteBuffer.h"
#include "qxstd/String.h"

namespace qxrt {

// The standard encoding of `bytes`, without line breaks, into `out`. False,
// with `out` unchanged, when memory is short.
bool base64Encode(const uint8_t* bytes, size_t size, qxstd::string& out) noexcept;

// Appends the decoded bytes of `text` to `out`; characters outside the
// alphabet are skipped. False when memory is short.
bool base64Decode(const char* text, size_t length, ByteBuffer& out) noexcept;

}  // namespace qxrt
