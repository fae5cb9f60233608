// Arbitrary replies of a device's kernel driver to the regi commands that
// read an answer. The registry proxy must neither crash nor write outside the
// caller's memory (each buffer is a heap block of exactly its stated size),
// and a failure must leave an error in the status.
//
// Input: byte 0 picks the command and the capacity of an entry list, byte 1
// the reply's code, byte 2 the caller's text size or byte count; the rest is
// the reply.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/testing.h"
#include "qxsld/tRegiProxy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const uint32_t kCodes[] = {0x122BD204, 0x122BD207, 0x122BD209, 0x122BD20A, 0x122BD20B, 0x122BD20C,
                                    0x122BD20D, 0x122BD20E, 0x122BD214, 0x122BD215, 0x122BD21B, 0x122BD21E};
  const uint32_t code = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
  const uint32_t capacity = data[0] >> 2;
  const int32_t replyCode = (data[1] & 3) == 1 ? -250000 : (data[1] & 3) == 2 ? 7 : 0;
  const uint32_t count = data[2];
  const nQXORB100::tGUID device;

  qxmrl_test::reset();
  qxmrl_test::scriptRegi(device, code, qxmrl_test::tReply{replyCode, std::vector<uint8_t>(data + 3, data + size)});
  nQXMDBG100::tStatus2 status;
  nQXSLD110::tRegiProxy proxy(device, status);

  std::unique_ptr<char[]> text(new char[count != 0 ? count : 1]);
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[count != 0 ? count : 1]);
  std::unique_ptr<uint8_t[]> kinds(new uint8_t[capacity != 0 ? capacity : 1]);
  std::unique_ptr<uint64_t[]> values(new uint64_t[capacity != 0 ? capacity : 1]);
  switch (code) {
    case 0x122BD207:
      proxy.command207("CalEEPROM", 1, 7, status);
      break;
    case 0x122BD209:
      proxy.command209("CalEEPROM", 0, count, bytes.get(), 5, status);
      break;
    case 0x122BD20A:
      proxy.command20A(status);
      break;
    case 0x122BD20B:
      proxy.command20B(status);
      break;
    case 0x122BD20C:
      proxy.command20C(static_cast<int32_t>(count), text.get(), status);
      break;
    case 0x122BD20D:
      proxy.command20D(static_cast<int32_t>(count), text.get(), status);
      break;
    case 0x122BD20E:
      proxy.command20E("CalEEPROM", status);
      break;
    case 0x122BD214:
      proxy.command214(status);
      break;
    case 0x122BD215:
      proxy.command215(static_cast<int32_t>(count), text.get(), status);
      break;
    case 0x122BD21B:
      proxy.command21B("CalEEPROM", 1, 2, 7, status);
      break;
    case 0x122BD21E: {
      const uint32_t n = proxy.command21E("CalEEPROM", 1, kinds.get(), values.get(), capacity, status);
      if (n > capacity || (status.code < 0 && n != 0)) __builtin_trap();
      break;
    }
    default:
      break;
  }
  // A text that was copied is terminated inside the caller's bytes.
  if ((code == 0x122BD20C || code == 0x122BD20D || code == 0x122BD215) && status.code >= 0 &&
      std::memchr(text.get(), '\0', count) == nullptr) {
    __builtin_trap();
  }
  if (replyCode < 0 && status.code >= 0) __builtin_trap();
  return 0;
}
