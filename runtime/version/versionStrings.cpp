/*
 * Builds a null-terminated list of name=value version strings and hands out a pointer to it.
 * Entries that need qxrt::kComponent are formatted at run time into buffers of the same object,
 * while the others are literals joined at compile time. The object is a function-local static, so
 * it is constructed once and the pointer stays valid until static destruction.
 */
#include "qxrt/versionStrings.h"

#include <cstdio>

#include "qxrt/component.h"
#include "qxrt/versionTexts.h"

#ifndef QX_PROJECT_VERSION
#error "QX_PROJECT_VERSION must name the project version"
#endif

namespace {

struct tVersionStrings {
  char originalFilename[96];
  char fileDescription[96];
  char internalName[96];
  const char* list[10];

  tVersionStrings() noexcept {
    // snprintf cuts a text that would overrun the 96 bytes and still terminates it.
    std::snprintf(originalFilename, sizeof originalFilename, "nQXVersion_OriginalFilename=lib%s.so.%s",
                  qxrt::kComponent, QX_PROJECT_VERSION);
    std::snprintf(fileDescription, sizeof fileDescription, "nQXVersion_FileDescription=QX DMM %s", qxrt::kComponent);
    std::snprintf(internalName, sizeof internalName, "nQXVersion_InternalName=%s %s", qxrt::kComponent,
                  QX_PROJECT_VERSION);
    const char* texts[10] = {
        "nQXVersion_CompanyName=" QX_VERSION_COMPANY_NAME,
        "nQXVersion_LegalCopyright=" QX_VERSION_LEGAL_COPYRIGHT,
        "nQXVersion_ProductName=QXDMM",
        originalFilename,
        fileDescription,
        "nQXVersion_ProductVersion=" QX_PROJECT_VERSION,
        "nQXVersion_FileVersion=" QX_PROJECT_VERSION,
        internalName,
        "nQXVersion_Comments=QX DMM driver runtime",
        nullptr,
    };
    // Some entries point into this object's own buffers, so a copied struct would still refer to
    // the original.
    for (int i = 0; i < 10; ++i) list[i] = texts[i];
  }
};

}  // namespace

const char* const* versionStrings() noexcept {
  static const tVersionStrings strings;
  return strings.list;
}

namespace {
// Made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
[[maybe_unused]] const bool gVersionStringsBuiltAtLoad = (versionStrings(), true);
}  // namespace
