// Standard temperature-sensor coefficients.
#include "callback/callbacks.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"

namespace nQXDMM220 {

// clang-format off
//                                            type  name        alpha     A          B            C
constinit const tCoefficientRow kRtdCoefficients[7] = {
    {1, "PT 3750", 0.00375,  0.00381,   -6.02e-07,   -6e-12},
    {2, "PT 3851", 0.003851, 0.0039083, -5.775e-07,  -4.183e-12},
    {3, "PT 3911", 0.003911, 0.0039692, -5.8495e-07, -4.233e-12},
    {4, "PT 3916", 0.003916, 0.0039739, -5.87e-07,   -4.4e-12},
    {5, "PT 3920", 0.00392,  0.0039787, -5.8686e-07, -4.167e-12},
    {6, "PT 3928", 0.003928, 0.0039888, -5.915e-07,  -3.85e-12},
    {0, nullptr,   0.0,      0.0,       0.0,         0.0},
};
// The row with the null name ends the table. The read callback walks until it finds that name and
// has no row count to go by, so this row must stay last and each real row needs a name.
constinit const tCoefficientRow kThermistorCoefficients[4] = {
    {1, "44004", 0.0, 0.001468, 0.0002383, 1.007e-07},
    {2, "44006", 0.0, 0.001032, 0.0002387, 1.58e-07},
    {3, "44007", 0.0, 0.001285, 0.0002362, 9.285e-08},
    {0, nullptr, 0.0, 0.0,      0.0,       0.0},
};
// clang-format on

namespace {

// Type 0: the attribute's own (custom) coefficients.
constexpr ViInt32 kCustom = 0;

enum class tCoefficient { kA, kB, kC };

// Ties one coefficient attribute to the attribute that selects the sensor type, the table to
// search and the column to return.
struct tCoefficientAttribute {
  ViAttr id;
  ViAttr typeAttribute;
  const tCoefficientRow* table;
  tCoefficient which;
};

constexpr tCoefficientAttribute kCoefficientAttributes[] = {
    {QXDMM_ATTR_TEMP_RTD_A, QXDMM_ATTR_TEMP_RTD_TYPE, kRtdCoefficients, tCoefficient::kA},
    {QXDMM_ATTR_TEMP_RTD_B, QXDMM_ATTR_TEMP_RTD_TYPE, kRtdCoefficients, tCoefficient::kB},
    {QXDMM_ATTR_TEMP_RTD_C, QXDMM_ATTR_TEMP_RTD_TYPE, kRtdCoefficients, tCoefficient::kC},
    {QXDMM_ATTR_TEMP_THERMISTOR_A, QXDMM_ATTR_TEMP_THERMISTOR_TYPE, kThermistorCoefficients, tCoefficient::kA},
    {QXDMM_ATTR_TEMP_THERMISTOR_B, QXDMM_ATTR_TEMP_THERMISTOR_TYPE, kThermistorCoefficients, tCoefficient::kB},
    {QXDMM_ATTR_TEMP_THERMISTOR_C, QXDMM_ATTR_TEMP_THERMISTOR_TYPE, kThermistorCoefficients, tCoefficient::kC},
};

}  // namespace

// Finds the attribute's entry by id, reads the sensor type chosen on the channel, then takes the
// coefficient from the table row of that type. With QXDMM_ATTR_TEMP_RTD_B and type 2, the PT 3851
// row gives -5.775e-07.
ViStatus rtdThermistorCoefficientReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id,
                                              ViReal64* value) {
  const tCoefficientAttribute* attribute = nullptr;
  for (const tCoefficientAttribute& a : kCoefficientAttributes) {
    if (a.id == id) attribute = &a;
  }
  if (attribute == nullptr) return kInternalDriverError;
  ViInt32 type = 0;
  const ViStatus r = Ivi_GetAttributeViInt32(vi, channel, attribute->typeAttribute, 0, &type);
  // Only a negative status stops the read; a positive one is a warning, kept in r and returned
  // along with the coefficient.
  if (r < 0) return r;
  if (type == kCustom) return r;  // the engine filled in the stored value
  // The end row has type 0, but the custom case has already returned and the loop stops on the
  // null name, so that row's zeros are not handed out.
  for (const tCoefficientRow* row = attribute->table; row->name != nullptr; ++row) {
    if (row->type != type) continue;
    switch (attribute->which) {
      case tCoefficient::kA:
        *value = row->a;
        break;
      case tCoefficient::kB:
        *value = row->b;
        break;
      case tCoefficient::kC:
        *value = row->c;
        break;
    }
    return r;
  }
  // A type without a row, such as 4 for a thermistor, ends here with *value unchanged.
  return kInternalDriverError;
}

}  // namespace nQXDMM220
