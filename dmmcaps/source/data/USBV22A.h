#pragma once
// Where USB-V22A differs from the other V22A records: first front-end words,
// front-end bytes, three EEPROM address entries and the EEPROM primitive.

#include <array>
#include <cstdint>

#include "build/tableBuilders.h"
#include "data/V22A.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::data::usbv22a {

using namespace build;

// clang-format off
// First front-end words: {first row, last row, word}; second words as V22A.
inline constexpr auto kFirstWords = expandRowValues<v22a::kRowCount>({
    {0, 1, 4}, {5, 8, 4}, {21, 29, 4},
    {16, 20, 0},
    {2, 4, 12}, {9, 15, 12}, {30, 36, 12},
});

// Front-end bytes: {first row, last row, {byte 1, byte 2, byte 3} per row}.
inline constexpr tBytesLine kFrontEndBytesLines[] = {
    {0, 9, {{36, 53, 85}, {36, 85, 85}, {28, 57, 85}, {28, 89, 85}, {28, 153, 85}, {36, 93, 85}, {36, 93, 81}, {36, 93, 86}, {36, 93, 82}, {188, 57, 85}}},
    {10, 19, {{156, 57, 85}, {156, 57, 93}, {156, 89, 125}, {156, 89, 101}, {156, 89, 109}, {156, 153, 109}, {128, 49, 157}, {128, 81, 189}, {128, 81, 165}, {128, 81, 173}}},
    {20, 29, {{128, 145, 173}, {4, 65, 23}, {4, 129, 23}, {4, 66, 23}, {4, 130, 23}, {4, 93, 23}, {4, 93, 19}, {4, 94, 23}, {4, 94, 19}, {4, 69, 85}}},
    {30, 36, {{60, 57, 85}, {60, 89, 85}, {60, 153, 85}, {156, 89, 101}, {156, 89, 109}, {156, 57, 101}, {156, 57, 109}}},
};

// EEPROM address table: as V22A except entries 12, 43 and 45.
inline constexpr auto kEepromAddressTable = withEntries<uint32_t>(v22a::kEepromAddressTable, {{12, 0x50}, {43, 0x800}, {45, 0x50}});
// clang-format on

inline constexpr tDMMCapsPrimitiveClassNames kPrimitiveClassNames = {
    "nQXSLD110::tV22AFIFOPrimitive",        "nQXSLD110::tV22AIRQResolverPrimitive",
    "nQXSLD110::tV22AFPGAProgramPrimitive", "nQXSLD110::tUSBV22AEEPROMPrimitive",
    "nQXSLD110::tV22AEEPROMController",     "nQXSLD110::tV22AScanListControllerPrimitive",
    "nQXSLD110::tV22ATriggerPrimitive",     nullptr};

}  // namespace nQXDMMCAPS000::data::usbv22a
