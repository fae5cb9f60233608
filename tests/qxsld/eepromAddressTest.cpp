// Addresses of calibration items, per family, on initialized controllers.
#include <gtest/gtest.h>

#include "eepromFixture.h"

namespace {

using namespace nQXSLD110;
using nQXMDBG100::tStatus2;
using namespace qxsldtest;

// The three selectors that name a row of the capability record. In the tables below, all zeros
// serves as a triple that matches no row.
struct tTriple {
  uint32_t i, j, k;
};

// The triple of a row, as the record gives it.
tTriple tripleOfRow(uint32_t product, uint32_t row) {
  int32_t m = 0, r = 0, t = 0;
  // The record is dereferenced at once, so the product must be one that has a record. The fourth
  // output is not needed and is passed as null.
  nQXDMMCAPS000::findDMMCaps(product)->getRowSettings(row, &m, &r, &t, nullptr);
  return {static_cast<uint32_t>(m), static_cast<uint32_t>(r), static_cast<uint32_t>(t)};
}

struct tAddressCase {
  const char* what;
  uint32_t version, section, field;
  tTriple triple;
  int32_t expected;  // address, or -line of the refusal
};

class Addresses : public EEPROMFixture {
 protected:
  // Checks one table entry. The sign of the expected value chooses the branch: 0 or more is an
  // address, and a negative value is the line of the refusal. Zero has to count as an address,
  // because field 2001 resolves to it.
  void check(uint32_t product, const tAddressCase& c, const char* file) {
    SCOPED_TRACE(c.what);
    tStatus2 status;
    // The version is set directly, so a case can use any version without a matching EEPROM image.
    // calculateAddress then works from the version stored in the controller.
    controller->setMajorVersion(c.version, status);
    const uint16_t address =
        controller->calculateAddress(c.section, c.field, c.triple.i, c.triple.j, c.triple.k, status);
    if (c.expected >= 0) {
      EXPECT_EQ(status.code, 0);
      EXPECT_EQ(address, c.expected);
      return;
    }
    EXPECT_EQ(status.code, -223903);
    EXPECT_EQ(status.getLine(), -c.expected);
    EXPECT_STREQ(status.getFile(), file);
    EXPECT_EQ(address, 0);
    (void)product;
  }
};

constexpr const char* kV31xFile = "source/EEPROMController/tV31AEEPROMController";
constexpr const char* kV22AFile = "source/EEPROMController/tV22AEEPROMController";

TEST_F(Addresses, V31A) {
  make(kPXIV31A);
  // An indexed field takes 4 bytes per row. The gain of row 10 in section 1 is therefore at 24576
  // + 0 + 4 x 10 = 24616, and the offset, one block of 1024 further on, at 25640.
  const tTriple row10 = tripleOfRow(kPXIV31A, 10);
  const tTriple dcv300 = {0, 6, 2};        // row 0: neither resistance mode
  // A resistance match is found at 5760 + 4 x (g + s) within the section, so g 0 with s 1 gives
  // 5764, and g 4 with s 3 gives 5788.
  const tTriple twoWire1k = {4, 6, 0};     // two-wire, 1 kOhm: g 0, s 1
  const tTriple fourWire100k = {5, 8, 0};  // four-wire, 100 kOhm: g 4, s 3
  // When the mode or the range does not match, the entry just before the table is used, 5760 - 4 =
  // 5756. That is a valid address and not a refusal, unlike a triple without any row.
  const tTriple twoWire10M = {4, 10, 0};   // two-wire, a range outside the four
  const tTriple noRow = {0, 0, 0};
  // Filter data takes 48 bytes per AC row, counted from the first of them. Row 13 is at 24576 +
  // 4096 = 28672 and row 14 at 28720.
  const tTriple acRow13 = tripleOfRow(kPXIV31A, 13);
  const tTriple acRow14 = tripleOfRow(kPXIV31A, 14);
  const tAddressCase cases[] = {
      {"gain of row 10", 107, 1, 2, row10, 24576 + 0 + 40},
      {"offset of row 10", 107, 1, 3, row10, 24576 + 1024 + 40},
      {"auto-zero offset of row 10", 107, 1, 4, row10, 24576 + 2048 + 40},
      {"same at version 106", 106, 1, 2, row10, 24616},
      {"external calibration section", 107, 0, 2, row10, 16384 + 40},
      {"factory section", 107, 2000, 2, row10, 8192 + 40},
      {"layout version, self-calibration", 107, 1, 20, {}, 28596},
      {"layout version at any version", 42, 1, 20, {}, 28596},
      {"field 2001 is its own address", 107, 1, 2001, {}, 0},
      {"field 2001 in the external section", 107, 0, 2001, {}, 0},
      {"scalar field ignores selectors", 107, 1, 18, {99, 99, 99}, 24576 + 0xFE8},
      {"filter data, AC row 13", 107, 1, 25, acRow13, 24576 + 0x1000},
      {"filter data, AC row 14", 107, 1, 25, acRow14, 24576 + 0x1000 + 48},
      {"resistance match g0 s1", 107, 1, 30, twoWire1k, 24576 + 5760 + 4},
      {"resistance match g4 s3", 107, 1, 30, fourWire100k, 24576 + 5760 + 28},
      {"resistance unmatched mode", 107, 1, 30, dcv300, 24576 + 5756},
      {"resistance unmatched range", 107, 1, 30, twoWire10M, 24576 + 5756},
      {"version 108 as 107 outside 16-25", 108, 1, 3, row10, 24576 + 1024 + 40},
      {"version 99", 99, 1, 2, row10, -326},
      {"version 105", 105, 1, 2, row10, -80},
      {"version 100", 100, 1, 2, row10, -80},
      {"version 109", 109, 1, 2, row10, -326},
      {"unknown field", 107, 1, 26, row10, -250},
      {"section id as field", 107, 1, 0, row10, -250},
      {"indexed field, no row", 107, 1, 2, noRow, -250},
      {"filter data, row without AC index", 107, 1, 25, dcv300, -250},
      {"filter data, no row", 107, 1, 25, noRow, -250},
      {"resistance field, no row", 107, 1, 30, noRow, -250},
  };
  for (const tAddressCase& c : cases) check(kPXIV31A, c, kV31xFile);
}

TEST_F(Addresses, V31CIndexedLCFieldsAtVersion108) {
  make(kPXIV31C);
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(kPXIV31C);
  // The first row with an L/C entry, and one without.
  int32_t withEntry = -1, withoutEntry = -1;
  for (uint32_t row = 0; row < caps->deviceInfo->rowCount; ++row) {
    const tTriple t = tripleOfRow(kPXIV31C, row);
    // A negative word E means that the row has no L/C entry.
    const bool has = caps->getRowWordE(t.i, t.j, t.k) >= 0;
    // The test for a negative index keeps the first match, as later rows no longer replace it.
    if (has && withEntry < 0) withEntry = static_cast<int32_t>(row);
    if (!has && withoutEntry < 0) withoutEntry = static_cast<int32_t>(row);
  }
  // Without these stops an index still at -1 would be converted to a huge unsigned row below.
  ASSERT_GE(withEntry, 0);
  ASSERT_GE(withoutEntry, 0);
  const tTriple lc = tripleOfRow(kPXIV31C, static_cast<uint32_t>(withEntry));
  const int32_t e = caps->getRowWordE(lc.i, lc.j, lc.k);
  // As an example, word D of 1 and word E of 2 would put position 20 at 24576 + 3200 + 12 + 8 =
  // 27796.
  const int32_t d = caps->getRowWordD(lc.i, lc.j, lc.k);
  // Field 33 is position 16 (entry 18, 0xC60); field 35 is position 20 (entry
  // 22, 0xC80), which also adds 12 x word D.
  const tAddressCase cases[] = {
      {"position 16", 108, 1, 33, lc, 24576 + 0xC60 + 4 * e},
      {"position 20", 108, 1, 35, lc, 24576 + 0xC80 + 12 * d + 4 * e},
      {"no L/C entry", 108, 1, 33, tripleOfRow(kPXIV31C, static_cast<uint32_t>(withoutEntry)), -250},
      {"no row", 108, 1, 33, {0, 0, 0}, -250},
      {"L/C field at version 107", 107, 1, 33, lc, -250},
  };
  for (const tAddressCase& c : cases) check(kPXIV31C, c, kV31xFile);
}

TEST_F(Addresses, Version108EqualsVersion107OutsideTheLCFields) {
  make(kPXIV31A);
  const tTriple row10 = tripleOfRow(kPXIV31A, 10);
  // The range stops short of the L/C fields 33 and 35 and includes fields that are refused, so the
  // two versions must agree on errors as well as on offsets.
  for (uint32_t field = 0; field <= 30; ++field) {
    for (uint32_t section : {0u, 1u, 2000u}) {
      // Each version gets its own status, so that a refusal by one cannot make the other return
      // early and look equal.
      tStatus2 at107, at108;
      EXPECT_EQ(controller->computeConstantOffset(107, section, field, row10.i, row10.j, row10.k, at107),
                controller->computeConstantOffset(108, section, field, row10.i, row10.j, row10.k, at108))
          << field;
      EXPECT_EQ(at107.code, at108.code);
    }
  }
}

TEST_F(Addresses, V22A) {
  const tTriple row3 = tripleOfRow(kPXIV22A, 3);
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(kPXIV22A);
  // This family addresses a row by its shared constant position instead of its row number, so the
  // expected values take the position from the record.
  const int32_t shared = static_cast<int32_t>(caps->getSharedConstantPosition(3));
  make(kPXIV22A);
  const tAddressCase cases[] = {
      {"gain of row 3", 104, 1, 2, row3, 2048 + 0x500 + 4 * shared},
      {"offset of row 3", 104, 1, 3, row3, 2048 + 0x100 + 4 * shared},
      {"external section", 104, 0, 2, row3, 0 + 0x500 + 4 * shared},
      {"layout version", 104, 1, 15, {}, 2048},
      {"scalar field ignores selectors", 104, 1, 13, {99, 99, 99}, 2048 + 0x724},
      {"version 103", 103, 1, 2, row3, -72},
      {"version 100", 100, 1, 2, row3, -72},
      {"version 107", 107, 1, 2, row3, -154},
      {"version 99", 99, 1, 2, row3, -154},
      {"indexed field, no row", 104, 1, 2, {0, 0, 0}, -149},
      {"absent entry (position 30)", 104, 1, 17, row3, -149},
      {"unknown field", 104, 1, 21, row3, -149},
  };
  for (const tAddressCase& c : cases) check(kPXIV22A, c, kV22AFile);
}

TEST_F(Addresses, TheVersionFieldOfEachRecord) {
  struct tCase {
    uint32_t product;
    uint16_t address;
  };
  const tCase cases[] = {{kPXIV31A, 28596}, {kPXIV31B, 28596}, {kPXIV22A, 2048}, {kUSBV22A, 80}};
  for (const tCase& c : cases) {
    make(c.product);
    const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(c.product);
    tStatus2 status;
    // Entries 42 and 48 of the layout give the section and the field of the version. The selectors
    // can be 0 because the field does not depend on a row. PXIV22A and USBV22A give different
    // addresses, so one address cannot be assumed for both.
    EXPECT_EQ(controller->calculateAddress(caps->eepromLayout[42], caps->eepromLayout[48], 0, 0, 0, status), c.address);
  }
}

}  // namespace
