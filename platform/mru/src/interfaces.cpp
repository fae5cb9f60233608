/*
 * Gives the two topography interfaces their out-of-line destructors and their class definitions,
 * in which the reference-counting interface names the plain one as a base.
 */
#include "qxmru/iTopography.h"

namespace nQXMRU210 {
iTopography::~iTopography() = default;
}  // namespace nQXMRU210

namespace nQXMRU230 {
iReferenceCountingTopography::~iReferenceCountingTopography() = default;
}  // namespace nQXMRU230

QXORB_DEFINE_INTERFACE(nQXMRU210::iTopography, "nQXMRU210::iTopography", nQXORB100::iCloneable)
QXORB_DEFINE_INTERFACE(nQXMRU230::iReferenceCountingTopography, "nQXMRU230::iReferenceCountingTopography",
                       nQXMRU210::iTopography, nQXORB100::iExternalizable)
