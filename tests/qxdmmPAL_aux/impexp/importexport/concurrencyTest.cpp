// Sessions shared between threads: a Close on another thread while an
// export runs.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "impexpTestSupport.h"

namespace {

using namespace qxtest::impexp;

using ImpexpConcurrency = ImpexpTest;

// A Close on another thread while an export reads the session: the export
// ends normally, and the session is gone after it.
std::function<void()> gDuringRead;
ViStatus readStringHook(ViSession, ViSession, ViConstString, ViAttr, ViConstString) {
  if (gDuringRead) gDuringRead();
  return VI_SUCCESS;
}

TEST_F(ImpexpConcurrency, ACloseDuringAnExportTakesEffectAfterIt) {
  engine.setAll();
  ASSERT_EQ(Ivi_SetAttrReadCallbackViString(engine.vi, kStringId, readStringHook), VI_SUCCESS);
  ViStatus closed = 1;
  bool fired = false;
  // The string is read twice (size, then text): close at the first read.
  gDuringRead = [&] {
    if (fired) return;
    fired = true;
    std::thread closer([&] { closed = qxdmmPAL_aux_Close(engine.vi); });
    closer.join();
  };
  std::string text(100000, '\0');
  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, static_cast<ViInt32>(text.size()),
                                                            text.data()),
            VI_SUCCESS);
  gDuringRead = nullptr;
  EXPECT_EQ(closed, VI_SUCCESS);
  EXPECT_NE(text.find("STRING_ATTR"), std::string::npos);
  EXPECT_EQ(qxdmmPAL_aux_SaveAttributes(engine.vi), static_cast<ViStatus>(0xBFFA1190u));
}

}  // namespace
