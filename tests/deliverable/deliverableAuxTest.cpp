// The probe built like libqxdmmPAL_aux, loaded as the plug-in would load it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "qxivi/engine.h"

namespace {

using AuxLookupFn = int32_t (*)(uint32_t);
using AuxDetailFn = int (*)(uint32_t, char*, size_t);

// The probe catches the failed lookup itself and records it for session 0, so the record must
// reach the error state that Ivi_GetErrorInfo reads here.
TEST(DeliverableAux, ItsErrorPathRecordsTheFailureForSessionZero) {
  void* handle = dlopen(PROBEAUX_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto lookup = reinterpret_cast<AuxLookupFn>(dlsym(handle, "qxprobeaux_lookup"));
  auto detail = reinterpret_cast<AuxDetailFn>(dlsym(handle, "qxprobeaux_lookupDetail"));
  ASSERT_NE(lookup, nullptr);
  ASSERT_NE(detail, nullptr);

  EXPECT_EQ(lookup(42), IVI_ERROR_INVALID_SESSION_HANDLE);
  // Both start at values the checks below reject, so a call that leaves them unwritten fails.
  ViStatus primary = 0;
  ViStatus secondary = -1;
  char elaboration[256] = "";
  ASSERT_EQ(Ivi_GetErrorInfo(0, &primary, &secondary, elaboration), VI_SUCCESS);
  EXPECT_EQ(primary, IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(secondary, 0);
  EXPECT_STRNE(elaboration, "");

  char text[512];
  // A result of 1 means an exception was caught and its text fitted with its terminator; otherwise
  // text stays unset and must not be read.
  ASSERT_EQ(detail(42, text, sizeof text), 1);
  EXPECT_NE(std::string(text).find(R"("file":"includes/mwivi/session/SessionRegistry",)"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find(R"("component":"qxdmmPAL_aux","translator":"mxlator_qxDMM",)"), std::string::npos)
      << text;
  dlclose(handle);
}

}  // namespace
