// Registration of the four topography classes. Per class, in this order: its
// share (lock and unload handler), then its registration. Static objects of
// one unit are made in order and their destruction is registered after, so
// at unload each registration goes before its share's unload handler runs.
#include "topography/tTopography.h"

namespace {
nQXSLD110::tTopographyShare gV31xPXIShare(nQXSLD110::kV31xPXITopographyBlob);
}  // namespace
nQXSLD110::tTopographyShare& nQXV31xPXITopography::tTopography::share() noexcept { return gV31xPXIShare; }
QX_DEFINE_CLASS(nQXV31xPXITopography::tTopography, "nQXV31xPXITopography::tTopography",
                nQXMRU230::iReferenceCountingTopography)

namespace {
nQXSLD110::tTopographyShare gV31xPCIShare(nQXSLD110::kV31xPCITopographyBlob);
}  // namespace
nQXSLD110::tTopographyShare& nQXV31xPCITopography::tTopography::share() noexcept { return gV31xPCIShare; }
QX_DEFINE_CLASS(nQXV31xPCITopography::tTopography, "nQXV31xPCITopography::tTopography",
                nQXMRU230::iReferenceCountingTopography)

namespace {
nQXSLD110::tTopographyShare gV22APXIShare(nQXSLD110::kV22APXITopographyBlob);
}  // namespace
nQXSLD110::tTopographyShare& nQXV22APXITopography::tTopography::share() noexcept { return gV22APXIShare; }
QX_DEFINE_CLASS(nQXV22APXITopography::tTopography, "nQXV22APXITopography::tTopography",
                nQXMRU230::iReferenceCountingTopography)

namespace {
nQXSLD110::tTopographyShare gV22ANoSYNQShare(nQXSLD110::kV22ANoSYNQTopographyBlob);
}  // namespace
nQXSLD110::tTopographyShare& nQXV22ANoSYNQTopography::tTopography::share() noexcept { return gV22ANoSYNQShare; }
QX_DEFINE_CLASS(nQXV22ANoSYNQTopography::tTopography, "nQXV22ANoSYNQTopography::tTopography",
                nQXMRU230::iReferenceCountingTopography)
