#pragma once
// The public attributes a caller may set on some model that configuration
// documents and saved attributes do not carry: no family driver holds them
// in the attribute-state table, whose ids are all an export writes and an
// import takes. The README names each of them; its list is checked against
// this one, and this one against the sessions of every model.

#include <cstdint>

#include "qxdmmPALAttributes.h"
#include "qxivi/types.h"

namespace nQXDMM220 {

enum class tUncarried : uint8_t {
  kSetAgain,        // a caller sets it again after an import or a revert
  kSetAtEachUse,    // the driver sets it again each time before it uses it
  kThroughCarrier,  // follows its carrier, an attribute documents carry
};

struct tUncarriedAttribute {
  ViAttr id;
  const char* name;
  tUncarried kind;
  ViAttr carrier;  // kThroughCarrier only
};

// The attribute's name and its id.
#define QX_UNCARRIED(name) name, #name

// clang-format off
inline constexpr tUncarriedAttribute kUncarriedAttributes[] = {
    {QX_UNCARRIED(QXDMM_ATTR_TRIGGER_TYPE),               tUncarried::kThroughCarrier,  QXDMM_ATTR_TRIGGER_SOURCE},
    {QX_UNCARRIED(QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE),     tUncarried::kThroughCarrier,  QXDMM_ATTR_TRIGGER_SOURCE},
    {QX_UNCARRIED(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE),        tUncarried::kThroughCarrier,  QXDMM_ATTR_SAMPLE_TRIGGER},
    {QX_UNCARRIED(QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER),     tUncarried::kThroughCarrier,  QXDMM_ATTR_SAMPLE_TRIGGER},
    {QX_UNCARRIED(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST), tUncarried::kThroughCarrier,  QXDMM_ATTR_MEAS_COMPLETE_DEST},
    {QX_UNCARRIED(QXDMM_ATTR_SWITCH_TIME),                tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_DATA_TRANSFER_MODE),         tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_DATA_PROCESSING_TYPE),       tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_ENABLE_TRIGGER_LATCHING),    tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME),    tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_EXTCAL_FORCE_MEAS),          tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_DIG_POT_ADJUST),             tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_V22A_SCALING_TYPE),          tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_DISSIPATION_FACTOR),         tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_QUALITY_FACTOR),             tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_LC_RESISTANCE),              tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_LC_VOLTAGE1),                tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_LC_VOLTAGE3),                tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_LC_X_OR_B),                  tUncarried::kSetAgain,        0},
    {QX_UNCARRIED(QXDMM_ATTR_BUFFERED_AQ2),               tUncarried::kSetAtEachUse,    0},
    {QX_UNCARRIED(QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK),   tUncarried::kSetAtEachUse,    0},
};
// clang-format on

#undef QX_UNCARRIED

}  // namespace nQXDMM220
