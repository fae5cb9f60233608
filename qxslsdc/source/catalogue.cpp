// The catalogue, generated at compile time: the class table gives each class
// its own values, and the attribute rules, one line per attribute, say which
// classes carry an attribute and with which value. Every record is constant;
// nothing runs when the library loads.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "catalogueData.h"
#include "classTable.h"

namespace qxslsdc {

namespace {

constexpr int32_t kSingle = -1;

// Values shared by many attributes.
constexpr int32_t kZero = 0;
constexpr int32_t kOne = 1;
constexpr int32_t kSixteen = 16;
constexpr int32_t kArrayOfZero[1] = {0};
constexpr int32_t kArrayOfOne[1] = {1};
constexpr char32_t kEmptyText[1] = {U'\0'};
// A text attribute's value is the address of a pointer to the characters, not the characters
// themselves, so the empty text needs this named pointer with static storage.
constexpr const char32_t* kEmptyTextValue = kEmptyText;
constexpr const char32_t* kEmptyTexts[1] = {kEmptyText};
constexpr const char32_t* kSoftFrontPanels[1] = {U"QX-DMM Soft Front Panel.exe"};
constexpr const char32_t* kConnectorNames[1] = {U"Connector 0"};
// Indexed by an ID's position in the six-ID rule: 10793, 10796, 10805 and 10808 read zero, 10799
// and 10802 read one. The entries are already pointers, so the rule passes them without taking an
// address. Reordering the rule's IDs means reordering this array too.
constexpr const int32_t* kPXIV31ABooleans[] = {&kZero, &kZero, &kOne, &kOne, &kZero, &kZero};
constexpr qxneutral::tGuidBytes kNoGuid = {};

// Class names in the driver attributes.
constexpr const char32_t* kV31ADriver = U"nQXSLD110::tV31ADriver";
constexpr const char32_t* kV22ADriver = U"nQXSLD110::tV22ADriver";
constexpr const char32_t* kUSBV22ADriver = U"nQXSLD110::tUSBV22ADriver";
constexpr const char32_t* kG50ADriver = U"nQXSLD110::tG50ADriver";
constexpr const char32_t* kV31ADriverInitializer = U"nQXSLD110::tV31ADriverInitializer";
constexpr const char32_t* kV22ADriverInitializer = U"nQXSLD110::tV22ADriverInitializer";
constexpr const char32_t* kUSBV22ADriverInitializer = U"nQXSLD110::tUSBV22ADriverInitializer";
constexpr const char32_t* kV31ADriverClient = U"nQXSLD110::tV31ADriverClient";
constexpr const char32_t* kV22ADriverClient = U"nQXSLD110::tV22ADriverClient";
constexpr const char32_t* kG50ADriverClient = U"nQXSLD110::tG50ADriverClient";
constexpr const char32_t* kV22ADriverFinalizer = U"nQXSLD110::tV22ADriverFinalizer";
constexpr const char32_t* kUSBV22ADriverFinalizer = U"nQXSLD110::tUSBV22ADriverFinalizer";

constexpr const char* kFileVersion = "22.5.0f55";

// Per-class values from the class table.
constexpr std::size_t classIndexOf(std::string_view name) {
  for (const tClassRow& row : kClassTable) {
    if (name == row.name) return static_cast<std::size_t>(row.row);
  }
  // Stands for a name that is not in the table. It is one past the last valid index, so callers
  // test for it before indexing.
  return kClassCount;
}

// Builds an array with one value per class by running the callable on each row during compilation.
// The result can be indexed by tClass because row c belongs to enumerator c, which rowsInEnumOrder
// checks.
template <class T, class F>
consteval std::array<T, kClassCount> perClass(F value) {
  std::array<T, kClassCount> values{};
  for (std::size_t c = 0; c < kClassCount; ++c) values[c] = value(kClassTable[c]);
  return values;
}

constexpr auto kGuids = perClass<qxneutral::tGuidBytes>([](const tClassRow& row) { return row.guid; });
constexpr auto kProductNumbers = perClass<int32_t>([](const tClassRow& row) { return row.productNumber; });
constexpr auto kBusKinds = perClass<int32_t>([](const tClassRow& row) { return row.busKind; });
constexpr auto kDisplayNames = perClass<const char32_t*>(
    [](const tClassRow& row) { return row.displayName[0] == U'\0' ? kEmptyText : row.displayName; });
// A parent is looked up among the table's own classes first, then among the outside parents. The
// USB-DMM Loader row names CQXSLUSBV22A, index 11, and gets the address of kGuids[11]; the
// PXI-G50A row names a class found in kOutsideParents and gets the address there.
constexpr auto kParentGuids = perClass<const qxneutral::tGuidBytes*>([](const tClassRow& row) {
  const std::size_t own = classIndexOf(row.parent);
  if (own < kClassCount) return &kGuids[own];
  for (const tOutsideParent& parent : kOutsideParents) {
    if (std::string_view(row.parent) == parent.name) return &parent.guid;
  }
  // Evaluated during compilation, where reaching a throw is an error, so a misspelt parent name
  // stops the build instead of yielding a null value.
  throw "parent without a GUID";
});
constexpr auto kBusClassGuids = perClass<const qxneutral::tGuidBytes*>([](const tClassRow& row) {
  // Tested before the lookup because kNoBusClass is a null pointer, from which a string_view must
  // not be built.
  if (row.busClass == kNoBusClass) return &kNoGuid;
  const std::size_t bus = classIndexOf(row.busClass);
  if (bus == kClassCount) throw "bus class not in the table";
  return &kGuids[bus];
});

// Groups of classes.
constexpr bool in(tClass c, std::initializer_list<tClass> classes) {
  for (tClass listed : classes) {
    if (listed == c) return true;
  }
  return false;
}
constexpr bool isProduct(tClass c) { return kClassTable[c].productNumber != 0; }
// These three rows have no product number to tell them apart from the bus rows, so they are listed
// by name; a new device class has to be added here to receive the device attributes.
constexpr bool isDeviceClass(tClass c) { return in(c, {kDMMDevice, kV22ADevice, kUSBV22ADevice}); }
constexpr bool isDeviceOrProduct(tClass c) { return isDeviceClass(c) || isProduct(c); }
constexpr bool isV31x(tClass c) { return in(c, {kPXIV31A, kPCIV31A, kPXIV31B, kPXIV31C}); }
// Picks the rows that get rules 12496 and 12497, which is why PXI-V22A has 30 attributes and
// PCI-V22A 28.
constexpr bool isPXIProduct(tClass c) { return isProduct(c) && kClassTable[c].busKind == kBusPXI; }
// 21 rows less 3 device classes and 10 products leave 8. Adding a bus class or clearing a product
// number changes the result and has to be reflected here.
static_assert(std::count_if(std::begin(kClassTable), std::end(kClassTable),
                            [](const tClassRow& row) { return !isDeviceOrProduct(row.row); }) == 8,
              "the eight bus and KVEL classes carry only the common attributes");

// A value for the classes that carry the attribute, null for the others.
constexpr const void* when(bool carried, const void* value) { return carried ? value : nullptr; }

// Values shared by several attribute lines.
constexpr const void* v31xAndV22ADevicesOne(tClass c) {
  return when(in(c, {kV22ADevice, kUSBV22ADevice}) || isV31x(c), &kOne);
}
constexpr const void* productsButUSBOne(tClass c) {
  return when(isProduct(c) && !in(c, {kUSBV22A, kUSBDMMLoader}), &kOne);
}

using tValueOf = const void* (*)(tClass c, std::size_t idIndex);

// One line of the rule list: up to six IDs that share a type, a count and a value function. The
// function returns null for a class that lacks the attribute, and it receives the ID's position
// within the rule so that one rule can give its IDs different values.
struct tRule {
  std::array<uint32_t, 6> ids;
  std::size_t idCount;
  int32_t type;
  int32_t count;
  tValueOf value;

  // Not explicit, so a rule can be written as a bare braced line. A seventh ID would write outside
  // the array, which the compiler rejects because kRules is a constant expression.
  constexpr tRule(std::initializer_list<uint32_t> attributeIDs, int32_t attributeType, int32_t elementCount,
                  tValueOf valueOf)
      : ids{}, idCount(attributeIDs.size()), type(attributeType), count(elementCount), value(valueOf) {
    std::size_t i = 0;
    for (uint32_t id : attributeIDs) ids[i++] = id;
  }
};

// Wraps an expression over the class c and the ID position i in a lambda without captures, which
// converts to tValueOf. Parentheses protect commas in a macro argument but braces do not, so a
// class list has to stay inside the call to in(). The address returned must be that of a static
// object, since it ends up in the catalogue.
#define QXSL_VALUE(expression) \
  []([[maybe_unused]] tClass c, [[maybe_unused]] std::size_t i) -> const void* { return (expression); }

// One line per attribute (the six PXI-V31A Booleans on one line), in
// ascending ID order.
// clang-format off
constexpr tRule kRules[] = {
  {{8989}, kCatalogueUInt32, kSingle, QXSL_VALUE(&kProductNumbers[c])},
  {{8998}, kCatalogueInt32, kSingle, QXSL_VALUE(when(isProduct(c), &kBusKinds[c]))},
  {{10688}, kCatalogueGUID, kSingle, QXSL_VALUE(&kGuids[c])},
  {{10689}, kCatalogueGUID, kSingle, QXSL_VALUE(kParentGuids[c])},
  {{10690}, kCatalogueText, kSingle, QXSL_VALUE(&kDisplayNames[c])},
  {{10691}, kCatalogueText, kSingle, QXSL_VALUE(&kEmptyTextValue)},
  {{10693}, kCatalogueUInt32, kSingle, QXSL_VALUE(&kZero)},
  {{10694}, kCatalogueUInt32, kSingle, QXSL_VALUE(&kZero)},
  {{10695}, kCatalogueInt32, kSingle, QXSL_VALUE(isV31x(c) || in(c, {kPCIV22A, kPXIV22A, kPCIeV22A, kUSBV22A, kV22ADevice, kUSBV22ADevice}) ? &kOne : &kZero)},
  {{10696}, kCatalogueInt32, kSingle, QXSL_VALUE(when((isProduct(c) && c != kPXIG50A) || in(c, {kV22ADevice, kUSBV22ADevice}), &kSixteen))},
  {{10722}, kCatalogueText, kSingle, QXSL_VALUE(&kEmptyTextValue)},
  {{10746}, kCatalogueGUID, kSingle, QXSL_VALUE(kBusClassGuids[c])},
  {{10793, 10796, 10799, 10802, 10805, 10808}, kCatalogueBoolean, kSingle, QXSL_VALUE(when(c == kPXIV31A, kPXIV31ABooleans[i]))},
  {{10817}, kCatalogueText, kSingle, QXSL_VALUE(c == kDMMDevice ? &kV31ADriver : c == kV22ADevice ? &kV22ADriver : c == kUSBV22ADevice ? &kUSBV22ADriver : when(c == kPXIG50A, &kG50ADriver))},
  {{10818}, kCatalogueText, kSingle, QXSL_VALUE(c == kDMMDevice ? &kV31ADriverInitializer : c == kV22ADevice ? &kV22ADriverInitializer : when(c == kUSBV22ADevice, &kUSBV22ADriverInitializer))},
  {{10819}, kCatalogueText, kSingle, QXSL_VALUE(c == kDMMDevice ? &kV31ADriverClient : in(c, {kV22ADevice, kUSBV22ADevice}) ? &kV22ADriverClient : when(c == kPXIG50A, &kG50ADriverClient))},
  {{10820}, kCatalogueUInt32, kSingle, QXSL_VALUE(when(in(c, {kV22ADevice, kUSBV22ADevice}) || isV31x(c), &kOne))},
  {{10821}, kCatalogueUInt32, kSingle, QXSL_VALUE(when(isDeviceClass(c) || c == kPXIG50A, &kZero))},
  {{10825}, kCatalogueTextArray, 1, QXSL_VALUE(when(isDeviceClass(c), kSoftFrontPanels))},
  {{10836}, kCatalogueTextArray, 1, QXSL_VALUE(when(isDeviceOrProduct(c), kConnectorNames))},
  {{10837}, kCatalogueTextArray, 1, QXSL_VALUE(when(isDeviceOrProduct(c), kEmptyTexts))},
  {{10846}, kCatalogueInt32, kSingle, QXSL_VALUE(when(isProduct(c), &kZero))},
  {{10848}, kCatalogueUInt32, kSingle, QXSL_VALUE(when(isDeviceOrProduct(c), &kOne))},
  {{10849}, kCatalogueInt32Array, 1, QXSL_VALUE(in(c, {kV22ADevice, kPCIV22A, kPXIV22A, kPCIeV22A}) || isV31x(c) ? kArrayOfOne : when(in(c, {kDMMDevice, kUSBV22ADevice, kUSBV22A, kUSBDMMLoader, kPXIG50A}), kArrayOfZero))},
  {{10850}, kCatalogueUInt32Array, 1, QXSL_VALUE(when(isDeviceOrProduct(c), kArrayOfZero))},
  {{10851}, kCatalogueInt32Array, 1, QXSL_VALUE(when(isDeviceOrProduct(c), kArrayOfZero))},
  {{10856}, kCatalogueBoolean, kSingle, QXSL_VALUE(when(isProduct(c), &kZero))},
  {{10864}, kCatalogueBoolean, kSingle, QXSL_VALUE(in(c, {kV22ADevice, kUSBV22ADevice}) || isV31x(c) ? &kZero : when(c == kUSBDMMLoader, &kOne))},
  {{10868}, kCatalogueInt32Array, 1, QXSL_VALUE(when(isDeviceOrProduct(c), kArrayOfZero))},
  {{10928}, kCatalogueInt32Array, 1, QXSL_VALUE(when(isDeviceOrProduct(c), kArrayOfZero))},
  {{12114}, kCatalogueBoolean, kSingle, QXSL_VALUE(c == kDMMDevice ? &kOne : when(in(c, {kV22ADevice, kUSBV22ADevice}), &kZero))},
  {{12115}, kCatalogueBoolean, kSingle, QXSL_VALUE(when(isDeviceClass(c), &kOne))},
  {{12148}, kCatalogueBoolean, kSingle, QXSL_VALUE(v31xAndV22ADevicesOne(c))},
  {{12179}, kCatalogueBoolean, kSingle, QXSL_VALUE(v31xAndV22ADevicesOne(c))},
  {{12191}, kCatalogueBoolean, kSingle, QXSL_VALUE(v31xAndV22ADevicesOne(c))},
  {{12246}, kCatalogueBoolean, kSingle, QXSL_VALUE(when(isProduct(c), &kZero))},
  {{12263}, kCatalogueBoolean, kSingle, QXSL_VALUE(when(isProduct(c), &kZero))},
  {{12281}, kCatalogueText, kSingle, QXSL_VALUE(in(c, {kPCIV22A, kPXIV22A, kPCIeV22A}) ? &kV22ADriverFinalizer : c == kUSBV22A ? &kUSBV22ADriverFinalizer : when(isProduct(c), &kEmptyTextValue))},
  {{12392}, kCatalogueBoolean, kSingle, QXSL_VALUE(productsButUSBOne(c))},
  {{12393}, kCatalogueBoolean, kSingle, QXSL_VALUE(productsButUSBOne(c))},
  {{12394}, kCatalogueBoolean, kSingle, QXSL_VALUE(productsButUSBOne(c))},
  {{12426}, kCatalogueBoolean, kSingle, QXSL_VALUE(isDeviceClass(c) ? &kOne : when(c == kPXIG50A, &kZero))},
  {{12496}, kCatalogueUInt32, kSingle, QXSL_VALUE(when(isPXIProduct(c), &kOne))},
  {{12497}, kCatalogueUInt32, kSingle, QXSL_VALUE(when(isPXIProduct(c), &kZero))},
  {{12588}, kCatalogueBoolean, kSingle, QXSL_VALUE(when(c == kDMMDevice, &kOne))},
  {{12749}, kCatalogueBoolean, kSingle, QXSL_VALUE(when(isDeviceClass(c), &kZero))},
};
// clang-format on
#undef QXSL_VALUE

// Generation: for each class in table order, the rules in order. Since the
// rules ascend by ID, so does each class's slice.
template <class F>
consteval void forEachRecord(tClass c, F emit) {
  // Shared by counting and filling, so both see the same records in the same order. The IDs of a
  // multi-ID rule come out one after another, so they must all lie between those of the
  // neighbouring rules: 10793 to 10808 sit between 10746 and 10817.
  for (const tRule& rule : kRules) {
    for (std::size_t i = 0; i < rule.idCount; ++i) {
      // Null means the class has no such attribute. A value of zero is therefore passed as the
      // address of kZero, not as a null pointer.
      if (const void* value = rule.value(c, i)) emit(tCatalogueAttribute{rule.ids[i], rule.type, rule.count, value});
    }
  }
}

consteval std::size_t recordCountOf(tClass c) {
  std::size_t count = 0;
  forEachRecord(c, [&](const tCatalogueAttribute&) { ++count; });
  return count;
}

// The array length has to be a constant before the records can be stored, so the rules run once to
// count and again in generateRecords to fill.
consteval std::size_t recordCount() {
  std::size_t count = 0;
  for (const tClassRow& row : kClassTable) count += recordCountOf(row.row);
  return count;
}

constexpr std::size_t kRecordCount = recordCount();

consteval std::array<tCatalogueAttribute, kRecordCount> generateRecords() {
  std::array<tCatalogueAttribute, kRecordCount> records{};
  std::size_t at = 0;
  for (const tClassRow& row : kClassTable) {
    forEachRecord(row.row, [&](const tCatalogueAttribute& record) { records[at++] = record; });
  }
  return records;
}

constexpr auto kRecords = generateRecords();

consteval std::array<const tCatalogueAttribute*, kRecordCount> pointToRecords() {
  std::array<const tCatalogueAttribute*, kRecordCount> pointers{};
  for (std::size_t i = 0; i < kRecordCount; ++i) pointers[i] = &kRecords[i];
  return pointers;
}

constexpr auto kRecordPointers = pointToRecords();

consteval std::array<tCatalogueClass, kClassCount> makeClasses() {
  std::array<tCatalogueClass, kClassCount> classes{};
  // Start of the current class's slice in kRecordPointers. The first class has 10 attributes and
  // starts at 0, the second has 28 and starts at 10, the third starts at 38.
  std::size_t first = 0;
  for (std::size_t c = 0; c < kClassCount; ++c) {
    for (std::size_t b = 0; b < 16; ++b) classes[c].guid[b] = kClassTable[c].guid.bytes[b];
    // The cast relies on the rows standing in enumerator order: generateRecords laid out the
    // records by row.row, while this loop counts by index.
    const std::size_t count = recordCountOf(static_cast<tClass>(c));
    classes[c].attributeCount = static_cast<int32_t>(count);
    classes[c].attributes = kRecordPointers.data() + first;
    first += count;
  }
  return classes;
}

constexpr auto kClasses = makeClasses();

consteval std::array<const tCatalogueClass*, kClassCount> pointToClasses() {
  std::array<const tCatalogueClass*, kClassCount> pointers{};
  for (std::size_t c = 0; c < kClassCount; ++c) pointers[c] = &kClasses[c];
  return pointers;
}

// The checks the two binary searches rely on, and the count column.

consteval uint32_t guidWord(const uint8_t* guid, std::size_t word) {
  // Has to order GUIDs exactly as guidWord in exports.cpp does at run time. The word is assembled
  // by shifts because memcpy cannot run during compilation: bytes 01 00 00 02 give 0x02000001.
  const uint8_t* b = guid + 4 * word;
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// Strict: equal GUIDs give false, so classesInGuidOrder rejects duplicates as well. Word 0 decides
// first, and later words matter on a tie.
consteval bool guidLess(const uint8_t* a, const uint8_t* b) {
  for (std::size_t w = 0; w < 4; ++w) {
    if (guidWord(a, w) != guidWord(b, w)) return guidWord(a, w) < guidWord(b, w);
  }
  return false;
}

// Code that indexes kClassTable by tClass, such as isProduct, would read another class's row if
// this did not hold.
consteval bool rowsInEnumOrder() {
  for (std::size_t c = 0; c < kClassCount; ++c) {
    if (static_cast<std::size_t>(kClassTable[c].row) != c) return false;
  }
  return true;
}

consteval bool classesInGuidOrder() {
  for (std::size_t c = 1; c < kClassCount; ++c) {
    if (!guidLess(kClasses[c - 1].guid, kClasses[c].guid)) return false;
  }
  return true;
}

// Compared within a class, as IDs start over with the next one. Strict ascent also rules out two
// rules giving the same ID to one class.
consteval bool idsAscendInEveryClass() {
  for (const tCatalogueClass& cls : kClasses) {
    for (int32_t i = 1; i < cls.attributeCount; ++i) {
      if (!(cls.attributes[i - 1]->id < cls.attributes[i]->id)) return false;
    }
  }
  return true;
}

consteval bool countsMatchTheTable() {
  for (const tClassRow& row : kClassTable) {
    if (recordCountOf(row.row) != static_cast<std::size_t>(row.attributes)) return false;
  }
  return true;
}

static_assert(rowsInEnumOrder());
static_assert(classesInGuidOrder(), "the class search needs the table in GUID order");
static_assert(idsAscendInEveryClass(), "the attribute search needs unique ascending IDs");
static_assert(countsMatchTheTable(), "a class has more or fewer attributes than the table says");
// Sum of the table's attributes column: the eight classes with the common attributes give 80, the
// other thirteen 408. A rule change that alters a count needs this number changed along with the
// column.
static_assert(kRecordCount == 488);

}  // namespace

// The header's extern declaration gives this constant external linkage, which exports.cpp needs.
// The line compiles only while kCatalogueClassCount equals kClassCount, as the two array types
// differ otherwise.
constexpr std::array<const tCatalogueClass*, kCatalogueClassCount> gClassTable = pointToClasses();
constexpr std::array<tCatalogueAttribute, 2> gFileAttributes = {{
    {10788, kCatalogueText, kSingle, &kFileVersion},
    {10789, kCatalogueBoolean, kSingle, &kZero},
}};

}  // namespace qxslsdc
