// The plug-in over the real library: these need the plug-in's open and close
// with their import/export calls, its revert export and a family driver that
// reads in simulation, none of which exists yet. They stay visible skips
// until then.
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kNoPlugin[] =
    "needs the plug-in front end (open/close calling qxdmmPAL_aux_Initialize/Close, the import/export/save "
    "exports, slot 37) and qxdmmPAL_RevertAttributes; not built yet";

TEST(ImpexpIntegration, OpenInitializesTheSessionAndCloseEndsIt) { GTEST_SKIP() << kNoPlugin; }
TEST(ImpexpIntegration, AFamilyListingAMissingIdFailsTheOpenCleanly) { GTEST_SKIP() << kNoPlugin; }
TEST(ImpexpIntegration, Slot37RunsBeforeAnImportNotBeforeARevert) { GTEST_SKIP() << kNoPlugin; }

class ImpexpRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(ImpexpRoundTrip, ExportImportExportSaveRevertExportGiveTheSameBytes) {
  GTEST_SKIP() << kNoPlugin << "; and a family driver that reads in simulation for " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Models, ImpexpRoundTrip,
                         ::testing::Values("PCI_V22A", "PCIe_V22A", "PXI_V22A", "USB_V22A", "PCI_V31A", "PXI_V31A",
                                           "PXI_V31B", "PXI_V31C"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
