// A host without the language functions counts as English.
#include <gtest/gtest.h>

#include "qxmsg/hostLanguage.h"

namespace {

TEST(HostLanguage, AHostWithoutItsFunctionsIsEnglish) { EXPECT_EQ(jwLanguageFromHost(), 0); }

}  // namespace
