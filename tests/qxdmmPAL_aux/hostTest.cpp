// This program plays the host (it exports the host's language functions),
// the translator manager and the family drivers are on its search path, and
// the engine is the stand-in. The accessor reads the host's language once per
// process: each test runs in a process of its own, where it reads it afresh.
#include <gtest/gtest.h>

#include <string>

#include "atat/translateException/raise.h"
#include "atat/translateException/translateException.h"
#include "hostLanguage.h"
#include "mwivi/iviwrapper/IviWrapper.h"
#include "mwivi/session/auxSessions.h"
#include "ownProcess.h"
#include "qxivi/engine.h"

namespace {

TEST(AuxHost, TheHostsLanguageIsTheLanguageOfEveryHandle) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxtest::setHostLanguage("German");
  for (ViSession vi : {0u, 5u, 77u}) {
    mwivi::IviWrapper wrapper(vi);
    EXPECT_EQ(getLanguageAccessor().getLanguage(wrapper), 2) << vi;
  }
}

TEST(AuxHost, LaterChangesOfTheHostAreNotSeen) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxtest::setHostLanguage("German");
  mwivi::IviWrapper wrapper(5);
  EXPECT_EQ(getLanguageAccessor().getLanguage(wrapper), 2);
  qxtest::setHostLanguage("French");
  EXPECT_EQ(getLanguageAccessor().getLanguage(wrapper), 2);
}

// The drivers' translator, through the manager, in the host's French.
TEST(AuxHost, TheEpilogueRecordsTheTranslatedTextInTheHostsLanguage) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxtest::setHostLanguage("French");
  ViSession vi = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
  mwivi::IviWrapper wrapper(vi);
  qxerr::Status status;
  try {
    atat::raise(static_cast<int32_t>(0xBFFA4011u), "errors::attributeCheck", {"includes/unit", 12},
                [](tElaborationWriter& items) { addUsageItem(items, "kUsageTypeAttributeId", int32_t{1150001}); });
  } catch (...) {
    EXPECT_EQ(reportExportFailure(status, wrapper), static_cast<int32_t>(0xBFFA4011u));
  }
  char text[1024];
  ASSERT_GT(Ivi_GetAttributeViString(vi, "", IVI_ATTR_ERROR_ELABORATION, 0, sizeof text, text), -1);
  EXPECT_NE(std::string(text).find("ID d'attribut: 0x00118C31"), std::string::npos) << text;
  EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS);
}

}  // namespace
