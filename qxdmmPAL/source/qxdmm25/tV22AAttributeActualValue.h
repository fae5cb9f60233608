#pragma once
// The apertures the V22A hardware runs. A requested aperture is looked up in
// the stored range table of QXDMM_ATTR_APERTURE_TIME_IN_SECONDS: up to k·t1
// it runs as t1, up to k·t2 as t2, beyond as whole multiples of u, at most
// T (the record's aperture constants). Each function does nothing on an
// error status and records its failures with the library's component.

#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXDMM220 {

// The file name the aperture functions report, also for the engine
// variant's missing record.
inline constexpr char kApertureSourceFile[] = "./source/qxdmm25/tV22AAttributeActualValue";

// `seconds` (requested, -1 automatic) becomes the aperture the hardware runs,
// `count` the number of units u it takes (1 for t1, t2 and the automatic
// marker, which stays). 0xBFFA003C without a record; 0xBFFA4006 without a
// table, for a value the table refuses or a coerced value of 0. Nothing is
// written on a failure.
void getActualApertureTime(ViSession vi, double& seconds, uint32_t& count, const nQXDMMCAPS000::tDMMCaps* caps,
                           nQXMDBG100::tStatus2& status) noexcept;

// The count of the aperture in force (QXDMM_ATTR_APERTURE_TIME as its read
// callback answers it, in seconds); 0 after a failure, which stays in the
// status.
uint32_t getSamplesPerReading(ViSession vi, ViConstString channel, const nQXDMMCAPS000::tDMMCaps* caps,
                              nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
