/*
 * Turns the numbers held by small trace objects into readable text on a trace stream: entry type,
 * auto-zero type, window type, decimation type and transfer width. Each trace method uses its
 * value as the row of a fixed text table, through one bounds-checked helper that gives null where
 * no row exists. An entry type without a row still prints a fallback text, while the other kinds
 * then print nothing.
 */
#include "qxslgen/valueTraces.h"

#include <cstddef>
#include <iterator>

namespace nQXSLGEN300 {

namespace {

constexpr const char* kEntryTypeTexts[] = {
    "Entry Type = Measure",
    "Entry Type = AZ",
    "Entry Type = ADCAZ",
    "Entry Type = Offset Compensated Ohms",
    "Entry Type = ADCMeasure",
    "Entry Type = Quit",
    "Entry Type = ScanLoop",
    "Entry Type = RecordLoop",
    "Entry Type = Clear Accumulator",
    "Entry Type = Auto Range",
    "Entry Type = Wait for Trigger",
    "Entry Type = ADC Cal Wait",
    "Entry Type = Wait for Start (V22A)",
};
constexpr char kEntryTypeUnknown[] = "Entry Type = Unknown";

constexpr const char* kAZTypeTexts[] = {
    "Auto Zero Type = kAZOOTypeNone",        "Auto Zero Type = kAZOOTypeOncePerAcq",
    "Auto Zero Type = kAZOOTypeOncePerScan", "Auto Zero Type = kAZOOTypeOncePerMeasurement",
    "Auto Zero Type = kAZOOTypeOhmsOffset",
};

constexpr const char* kWindowTypeTexts[] = {
    "Window type = kWindowTypeNone",
    "Window type = kWindowTypeLowOrder",
    "Window type = kWindowTypeHighOrder",
    "Window type = kWindowTypeUndefined",
};

constexpr const char* kDecimationTypeTexts[] = {
    "Decimation Type = kDecimationNone",
    "Decimation Type = kDecimationFull",
    "Decimation Type = kDecimationCustom, Decimation Rate = ",
};
// Must stay the index of the table row that ends in "Decimation Rate = ", since the rate is
// printed directly behind that text.
constexpr int32_t kDecimationCustomType = 2;

constexpr const char* kDataTransferWidthTexts[] = {
    "Data Transfer Type = kDataTransferType16Bit",
    "Data Transfer Type = kDataTransferType32Bit",
    "Data Transfer Type = kDataTransferType64Bit",
};

// N is deduced from the table, so an added row widens the accepted range by itself. With three
// rows, 2 gives the last text, while 3 and -1 give null.
template <size_t N>
const char* textOf(const char* const (&texts)[N], int32_t value) {
  return value >= 0 && static_cast<size_t>(value) < N ? texts[value] : nullptr;
}

}  // namespace

void tEntryTypeTrace::trace(nQXMDBG100::tTrace& stream) {
  const char* text = textOf(kEntryTypeTexts, _type);
  stream.put(text != nullptr ? text : kEntryTypeUnknown);
}

void tAZTypeTrace::trace(nQXMDBG100::tTrace& stream) {
  if (const char* text = textOf(kAZTypeTexts, _type)) stream.put(text);
}

void tWindowTypeTrace::trace(nQXMDBG100::tTrace& stream) {
  if (const char* text = textOf(kWindowTypeTexts, _type)) stream.put(text);
}

void tDecimationTypeTrace::trace(nQXMDBG100::tTrace& stream) {
  const char* text = textOf(kDecimationTypeTexts, _type);
  if (text == nullptr) return;
  stream.put(text);
  // Prints seven decimals in at least nine characters, so a rate of 0.5 appears as 0.5000000.
  if (_type == kDecimationCustomType) stream.putf("%9.7f", static_cast<double>(_rate));
}

void tDataTransferWidthTrace::trace(nQXMDBG100::tTrace& stream) {
  if (const char* text = textOf(kDataTransferWidthTexts, _width)) stream.put(text);
}

}  // namespace nQXSLGEN300
