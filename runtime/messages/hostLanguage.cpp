#include "qxmsg/hostLanguage.h"

#include <dlfcn.h>

#include <cstring>
#include <iterator>

#include "qxdynlib/dynload.h"
#include "qxerr/Status.h"

namespace {

// The host's functions work on length-prefixed texts: a length byte, then
// the characters.
using tGetLangStr = void (*)(unsigned char* buffer);
using tPStrCmp = int32_t (*)(const unsigned char* first, const unsigned char* second);

constexpr size_t kLanguageBufferSize = 264;

// clang-format off
constexpr unsigned char kHostLanguages[][10] = {
    {6, 'F', 'r', 'e', 'n', 'c', 'h'},
    {6, 'G', 'e', 'r', 'm', 'a', 'n'},
    {8, 'J', 'a', 'p', 'a', 'n', 'e', 's', 'e'},
    {6, 'K', 'o', 'r', 'e', 'a', 'n'},
    {8, 'C', 'h', 'i', 'n', 'e', 's', 'e', 'S'},
};
// clang-format on

}  // namespace

int32_t jwLanguageFromHost() noexcept {
  // The program's own handle stays open: it is the process itself.
  qxerr::Status status;
  void* host = qxdynlib_load(nullptr, RTLD_NOW, status);
  auto getLangStr = reinterpret_cast<tGetLangStr>(qxdynlib_symbol(host, "GetLangStr", status));
  auto pStrCmp = reinterpret_cast<tPStrCmp>(qxdynlib_symbol(host, "PStrCmp", status));
  if (getLangStr == nullptr || pStrCmp == nullptr) return 0;
  unsigned char language[kLanguageBufferSize];
  std::memset(language, 0, sizeof language);
  getLangStr(language);
  for (size_t i = 0; i < std::size(kHostLanguages); ++i) {
    if (pStrCmp(language, kHostLanguages[i]) == 0) return static_cast<int32_t>(i + 1);
  }
  return 0;
}
