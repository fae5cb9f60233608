/*
 * Holds the values the tests expect from the catalogue, written out by hand and independent of the
 * library. classFacts() gives one row per class, and expectedAttribute() derives from a row and an
 * attribute ID either the expected type, count and value or nothing. compareValue() then reads the
 * pointer a lookup returned in the way the expected type demands and describes a difference. The
 * row order and the ID list are part of the expectations, because the tests compare by position
 * and probe the listed IDs.
 */
#include "expectedCatalogue.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#include "qxneutral/guidText.h"

namespace qxslsdc_test {

namespace {

using qxneutral::guidFromText;

// The bus class of rows that are no product. Attribute 10746 is still present for them and holds
// this zero GUID.
constexpr qxneutral::tGuidBytes kNone{};

// Parents' GUIDs.
constexpr auto kPCIBusBase = guidFromText("58c84782-c288-38c5-6d8f-e5ec0c56731d");
constexpr auto kPXIBusBase = guidFromText("88041e50-656c-3c10-2d87-a37cc765aeed");
constexpr auto kPCIeBusBase = guidFromText("4e084fee-f5f0-3eb9-bd08-e3010e829fe7");
constexpr auto kUSBBusBase = guidFromText("3b276d59-97bc-3ef3-0de0-c717c1894ac3");
constexpr auto kMeasurementDevice = guidFromText("fd0cec60-8263-383f-d0af-c3369715499c");
constexpr auto kKVELBase = guidFromText("63be28df-865b-3a3c-c5c2-db8b872d1dcc");
// This GUID and the four below also belong to rows of classFacts(), so one constant serves as a
// class's own GUID and as its children's parent. The six above appear only as parents.
constexpr auto kDMMDevice = guidFromText("be6a2504-361d-3f16-56dd-be8a12d3457f");
constexpr auto kV22ADevice = guidFromText("30e7c019-d110-3dde-b66b-f6823a2bd2ff");
constexpr auto kUSBV22ADevice = guidFromText("275d078a-2500-3aa3-0e22-dc5e37e9a2f5");
constexpr auto kUSBV22A = guidFromText("61c050a8-ab22-3d13-8a46-9bcaf06b5767");
constexpr auto kPCIKVEL = guidFromText("f41761be-e2c6-388b-7327-ee6daee8606d");
// Bus classes.
constexpr auto kDMMPCIBus = guidFromText("04ce12c8-93eb-3ee3-c8ed-af958b92c45b");
// Used twice over: as the own GUID of a bus row and as the bus class of products. This one is
// named by four products, the three PXI-V31 models and PXI-V22A.
constexpr auto kDMMPXIBus = guidFromText("33e4b544-279a-3a91-0f85-99fda5c87e72");
constexpr auto kDMMPCIeBus = guidFromText("f90f1c82-753e-3dc7-227c-db54746eab50");
constexpr auto kDMMUSBBus = guidFromText("e9f36344-d657-3f5c-5509-e55217cfc0cf");
constexpr auto kGuardCardBus = guidFromText("20ac8cad-9f2d-386d-9322-f903ac9ec3ce");

// Compares the characters, not the pointers. A misspelt name simply never matches, so a typing
// error shows up as a wrong expectation and not as a compile error.
bool isOneOf(const tClassFacts& facts, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (facts.name == std::string(name)) return true;
  }
  return false;
}

// These helpers fill the fields by position: type, count, numbers, text, texts, GUID. A count of
// -1 marks a single value; the two list helpers give 1, since the lists here have one element.
tExpected number(int32_t type, int32_t value) { return {type, -1, {value}, {}, {}, {}}; }
tExpected array(int32_t type, int32_t value) { return {type, 1, {value}, {}, {}, {}}; }
tExpected text(std::u32string value) { return {7, -1, {}, std::move(value), {}, {}}; }
tExpected texts(std::u32string value) { return {15, 1, {}, {}, {std::move(value)}, {}}; }
tExpected guidValue(const qxneutral::tGuidBytes& value) { return {8, -1, {}, {}, {}, value}; }

}  // namespace

// clang-format off
const std::vector<tClassFacts>& classFacts() {
  // Built on the first call and kept, so references to rows stay valid. A row reads: name, own
  // GUID, kind, product number, bus kind, display name, parent, bus class. Rows ascend by GUID
  // text and must match the order in which the library lists its classes.
  static const std::vector<tClassFacts> facts = {
      {"CQXSLDMMPCIBus", kDMMPCIBus, kBusOrKVEL, 0, 0, U"", kPCIBusBase, kNone},
      {"CQXSLPCIeV22A", guidFromText("20ab074b-82bc-3f7d-c3a5-d9a4217d03fc"), kProduct, 29348, 13612, U"PCIe-V22A", kV22ADevice, kDMMPCIeBus},
      {"CQXSLGuardCardPXIBus", kGuardCardBus, kBusOrKVEL, 0, 0, U"", kPXIBusBase, kNone},
      {"CQXSLUSBV22ADevice", kUSBV22ADevice, kDeviceClass, 0, 0, U"", kMeasurementDevice, kNone},
      {"CQXSLV22ADevice", kV22ADevice, kDeviceClass, 0, 0, U"", kMeasurementDevice, kNone},
      {"CQXSLPXIV31B", guidFromText("30e90678-3bc1-3bae-a65e-a54f25aaa77e"), kProduct, 28938, 12583, U"PXI-V31B", kDMMDevice, kDMMPXIBus},
      {"CQXSLDMMPXIBus", kDMMPXIBus, kBusOrKVEL, 0, 0, U"", kPXIBusBase, kNone},
      {"CQXSLDMMV22ABus", guidFromText("442a6d2e-03b1-3a38-223d-c3c874666e5f"), kBusOrKVEL, 0, 0, U"", kPCIBusBase, kNone},
      {"CQXSLPXIDMMKVELCapabilities", guidFromText("586dea37-949e-3de6-ad65-b39041ede49a"), kBusOrKVEL, 0, 0, U"", kPCIKVEL, kNone},
      {"CQXSLUSBDMMLoader", guidFromText("5d50f0a8-d44f-3bfc-70ef-84b0179f9690"), kProduct, 29528, 12586, U"USB-DMM Loader", kUSBV22A, kDMMUSBBus},
      {"CQXSLPCIV31A", guidFromText("5ff9c1b7-2ded-3ac7-6610-dba8140336c4"), kProduct, 11712, 12582, U"PCI-V31A", kDMMDevice, kDMMPCIBus},
      {"CQXSLUSBV22A", kUSBV22A, kProduct, 29492, 12586, U"USB-V22A", kUSBV22ADevice, kDMMUSBBus},
      {"CQXSLPXIV31C", guidFromText("6693e5f9-d3a6-3a3a-3539-e5b4a89aa7ac"), kProduct, 28886, 12583, U"PXI-V31C", kDMMDevice, kDMMPXIBus},
      {"CQXSLPXIG50A", guidFromText("7c6947b9-3485-3b6a-fbc6-f5f1e9829031"), kProduct, 29180, 12583, U"PXI-G50A", kMeasurementDevice, kGuardCardBus},
      {"CQXSLPXIV22A", guidFromText("99891277-2ee0-3850-f693-c12354207db1"), kProduct, 29527, 12583, U"PXI-V22A", kV22ADevice, kDMMPXIBus},
      {"CQXSLDMMDevice", kDMMDevice, kDeviceClass, 0, 0, U"", kMeasurementDevice, kNone},
      {"CQXSLPCIV22A", guidFromText("e605b43d-4ee3-39f5-d89d-d8b899940e4c"), kProduct, 9376, 12582, U"PCI-V22A", kV22ADevice, kDMMPCIBus},
      {"CQXSLDMMUSBBus", kDMMUSBBus, kBusOrKVEL, 0, 0, U"", kUSBBusBase, kNone},
      {"CQXSLPCIDMMKVELCapabilities", kPCIKVEL, kBusOrKVEL, 0, 0, U"", kKVELBase, kNone},
      {"CQXSLPXIV31A", guidFromText("f44f36a8-012b-3f75-c8bc-f3a7333a916c"), kProduct, 11728, 12583, U"PXI-V31A", kDMMDevice, kDMMPXIBus},
      {"CQXSLDMMPCIeBus", kDMMPCIeBus, kBusOrKVEL, 0, 0, U"", kPCIeBusBase, kNone},
  };
  return facts;
}
// clang-format on

const tClassFacts& factsOf(const std::string& name) {
  // Names are unique in the table, so the first match is the only one. An unknown name throws
  // rather than returning a row that would hide the mistake.
  for (const tClassFacts& facts : classFacts()) {
    if (facts.name == name) return facts;
  }
  throw std::invalid_argument(name);
}

const std::vector<uint32_t>& attributeIDs() {
  // The 51 IDs that expectedAttribute() has a case for, in ascending order. An ID added there but
  // not here would not be probed with the others.
  static const std::vector<uint32_t> ids = {8989,  8998,  10688, 10689, 10690, 10691, 10693, 10694, 10695, 10696, 10722,
                                            10746, 10793, 10796, 10799, 10802, 10805, 10808, 10817, 10818, 10819, 10820,
                                            10821, 10825, 10836, 10837, 10846, 10848, 10849, 10850, 10851, 10856, 10864,
                                            10868, 10928, 12114, 12115, 12148, 12179, 12191, 12246, 12263, 12281, 12392,
                                            12393, 12394, 12426, 12496, 12497, 12588, 12749};
  return ids;
}

// clang-format off
std::optional<tExpected> expectedAttribute(const tClassFacts& f, uint32_t id) {
  const bool product = f.kind == kProduct;
  const bool device = f.kind == kDeviceClass;
  const bool deviceOrProduct = product || device;
  // The four V31 products only. Their common parent, CQXSLDMMDevice, is tested separately because
  // it carries other attributes.
  const bool v31x = isOneOf(f, {"CQXSLPXIV31A", "CQXSLPCIV31A", "CQXSLPXIV31B", "CQXSLPXIV31C"});
  const bool v22aDevice = isOneOf(f, {"CQXSLV22ADevice", "CQXSLUSBV22ADevice"});
  const bool g50a = isOneOf(f, {"CQXSLPXIG50A"});
  const bool pxiV31A = isOneOf(f, {"CQXSLPXIV31A"});
  const bool dmmDevice = isOneOf(f, {"CQXSLDMMDevice"});

  switch (id) {
    case 8989: return number(3, f.productNumber);
    case 8998: if (product) return number(2, f.busKind); break;
    case 10688: return guidValue(f.guid);
    case 10689: return guidValue(f.parentGuid);
    case 10690: return text(f.displayName);
    case 10691: return text(U"");
    case 10693: return number(3, 0);
    case 10694: return number(3, 0);
    case 10695:
      // Carried by every class; the condition only chooses between 1 and 0. PXI-G50A and the
      // USB-DMM Loader get 0, as do the bus classes.
      return number(2, v31x || v22aDevice ||
                               isOneOf(f, {"CQXSLPCIV22A", "CQXSLPXIV22A", "CQXSLPCIeV22A", "CQXSLUSBV22A"}));
    // Nine of the ten products and both V22A device classes, but not CQXSLDMMDevice.
    case 10696: if ((product && !g50a) || v22aDevice) return number(2, 16); break;
    case 10722: return text(U"");
    case 10746: return guidValue(f.busClassGuid);
    case 10793: case 10796: case 10805: case 10808: if (pxiV31A) return number(1, 0); break;
    case 10799: case 10802: if (pxiV31A) return number(1, 1); break;
    // Attributes are not inherited: PXI-V31A lacks this one although its parent CQXSLDMMDevice
    // carries it. PXI-G50A has its own entry, its parent being no row of the table.
    case 10817:
      if (dmmDevice) return text(U"nQXSLD110::tV31ADriver");
      if (isOneOf(f, {"CQXSLV22ADevice"})) return text(U"nQXSLD110::tV22ADriver");
      if (isOneOf(f, {"CQXSLUSBV22ADevice"})) return text(U"nQXSLD110::tUSBV22ADriver");
      if (g50a) return text(U"nQXSLD110::tG50ADriver");
      break;
    case 10818:
      if (dmmDevice) return text(U"nQXSLD110::tV31ADriverInitializer");
      if (isOneOf(f, {"CQXSLV22ADevice"})) return text(U"nQXSLD110::tV22ADriverInitializer");
      if (isOneOf(f, {"CQXSLUSBV22ADevice"})) return text(U"nQXSLD110::tUSBV22ADriverInitializer");
      break;
    case 10819:
      if (dmmDevice) return text(U"nQXSLD110::tV31ADriverClient");
      // Both V22A device classes share one client, while their initializers above differ.
      if (v22aDevice) return text(U"nQXSLD110::tV22ADriverClient");
      if (g50a) return text(U"nQXSLD110::tG50ADriverClient");
      break;
    case 10820: if (v22aDevice || v31x) return number(3, 1); break;
    case 10821: if (device || g50a) return number(3, 0); break;
    case 10825: if (device) return texts(U"QX-DMM Soft Front Panel.exe"); break;
    case 10836: if (deviceOrProduct) return texts(U"Connector 0"); break;
    case 10837: if (deviceOrProduct) return texts(U""); break;
    case 10846: if (product) return number(2, 0); break;
    case 10848: if (deviceOrProduct) return number(3, 1); break;
    // Three outcomes: 1 for the V31 products, the PCI, PXI and PCIe V22A products and
    // CQXSLV22ADevice; 0 for the other devices and products, such as USB-V22A; absent for bus
    // classes.
    case 10849:
      if (v31x || isOneOf(f, {"CQXSLV22ADevice", "CQXSLPCIV22A", "CQXSLPXIV22A", "CQXSLPCIeV22A"})) return array(9, 1);
      if (deviceOrProduct) return array(9, 0);
      break;
    case 10850: if (deviceOrProduct) return array(10, 0); break;
    case 10851: case 10868: case 10928: if (deviceOrProduct) return array(9, 0); break;
    case 10856: if (product) return number(1, 0); break;
    // The loader is the one product with 1. PCI-V22A and the other V22A products do not carry the
    // attribute, though their device classes do.
    case 10864:
      if (v22aDevice || v31x) return number(1, 0);
      if (isOneOf(f, {"CQXSLUSBDMMLoader"})) return number(1, 1);
      break;
    case 12114:
      if (dmmDevice) return number(1, 1);
      if (v22aDevice) return number(1, 0);
      break;
    case 12115: if (device) return number(1, 1); break;
    case 12148: case 12179: case 12191: if (v22aDevice || v31x) return number(1, 1); break;
    case 12246: case 12263: if (product) return number(1, 0); break;
    // The named products come first because the last test accepts any product. Four products name
    // a finalizer, the other six carry an empty text, and device classes carry nothing.
    case 12281:
      if (isOneOf(f, {"CQXSLPCIV22A", "CQXSLPXIV22A", "CQXSLPCIeV22A"})) return text(U"nQXSLD110::tV22ADriverFinalizer");
      if (isOneOf(f, {"CQXSLUSBV22A"})) return text(U"nQXSLD110::tUSBV22ADriverFinalizer");
      if (product) return text(U"");
      break;
    case 12392: case 12393: case 12394:
      if (product && !isOneOf(f, {"CQXSLUSBV22A", "CQXSLUSBDMMLoader"})) return number(1, 1);
      break;
    case 12426:
      if (device) return number(1, 1);
      if (g50a) return number(1, 0);
      break;
    // Tests the bus kind, not the name, so the five products with 12583 carry it. PCI-V31A, with
    // 12582, does not.
    case 12496: if (product && f.busKind == 12583) return number(3, 1); break;
    case 12497: if (product && f.busKind == 12583) return number(3, 0); break;
    case 12588: if (dmmDevice) return number(1, 1); break;
    case 12749: if (device) return number(1, 0); break;
    default: break;
  }
  return std::nullopt;
}
// clang-format on

std::string compareValue(const tExpected& expected, const void* value) {
  std::ostringstream diff;
  switch (expected.type) {
    // These three types are all read as four bytes, so a flag of type 1 is stored as a full
    // int32_t.
    case 1:
    case 2:
    case 3: {
      int32_t actual;
      std::memcpy(&actual, value, sizeof actual);
      if (actual != expected.numbers[0]) diff << "value " << actual << ", expected " << expected.numbers[0];
      break;
    }
    case 9:
    case 10: {
      // The elements lie at the returned address itself. The number of expected elements bounds
      // the loop, so a wrong count in the library has to be caught by the caller.
      const auto* actual = static_cast<const int32_t*>(value);
      for (std::size_t i = 0; i < expected.numbers.size(); ++i) {
        if (actual[i] != expected.numbers[i]) diff << "element " << i << " is " << actual[i];
      }
      break;
    }
    case 7: {
      // One step more than for numbers: the address holds a pointer to the text. The characters
      // are taken as char32_t, so the file attribute 10788, with its one-byte text, cannot be
      // compared here.
      const char32_t* actual = *static_cast<const char32_t* const*>(value);
      if (actual == nullptr || std::u32string(actual) != expected.text) diff << "text differs";
      break;
    }
    case 15: {
      // Here the address is the start of an array of text pointers, and each one is checked for
      // null before it is read.
      const auto* actual = static_cast<const char32_t* const*>(value);
      for (std::size_t i = 0; i < expected.texts.size(); ++i) {
        if (actual[i] == nullptr || std::u32string(actual[i]) != expected.texts[i]) diff << "text " << i << " differs";
      }
      break;
    }
    case 8:
      if (std::memcmp(value, expected.guid.bytes, 16) != 0) diff << "GUID differs";
      break;
    default:
      // A type without a case counts as a difference, so a new kind of expectation cannot pass
      // unchecked.
      diff << "unexpected type " << expected.type;
  }
  return diff.str();
}

}  // namespace qxslsdc_test
