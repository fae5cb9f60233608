#pragma once
// Hardware entries: the words of one scan-list entry. V31x entries are 16
// words (register blocks Mode, Range, Control, then the counts, low half
// first); V22A entries are 13 words (control, counts high half first, the
// front-end registers, an absolute jump address).

#include <cstdint>

#include "generator.h"
#include "qxslgen/iHWScanListEntry.h"

namespace nQXSLGEN300 {

class iScanListEntry;

class tHWScanListEntry : public iHWScanListEntry {
 public:
  explicit tHWScanListEntry(iScanListEntry* owner) : _owner(owner) {}

 protected:
  iScanListEntry* _owner;
};

// The register images and counts of a V31x entry, read from its owner.
struct tV31xImage {
  uint32_t blocks[3];  // Mode, Range, Control
  uint32_t switchTicks;
  uint32_t settleTicks;
  uint32_t measureTicks;
  uint32_t offset;
  uint32_t gain;
  uint32_t repeat;
  uint32_t jumpPtr;
  uint32_t decimationRate;
};

class tHWScanListEntryV31A : public tHWScanListEntry {
 public:
  using tHWScanListEntry::tHWScanListEntry;
  void trace(tTrace& stream) override;
  // Writes all 16 words; with an error status every value reads 0.
  void encode(uint16_t* output, tStatus2& status) override;

 protected:
  virtual tV31xImage image(tStatus2& status);
  void traceAs(tTrace& stream, const char* className, const char* file, bool calcMode);
};

class tHWScanListEntryV31C : public tHWScanListEntryV31A {
 public:
  using tHWScanListEntryV31A::tHWScanListEntryV31A;
  void trace(tTrace& stream) override;

 protected:
  // Adds the calculation mode in Control bit 10.
  tV31xImage image(tStatus2& status) override;
};

class tHWScanListEntryV22A : public tHWScanListEntry {
 public:
  using tHWScanListEntry::tHWScanListEntry;
  void trace(tTrace& stream) override;
  // Writes 13 words; writes nothing when the status holds an error.
  void encode(uint16_t* output, tStatus2& status) override;
  // The absolute jump address of the last encode with the jump bit set.
  uint16_t jumpAddress() const { return _jumpAddress; }

 protected:
  // Names of bits 0 to 7 of the front-end and minor-configuration registers.
  struct tRegisterNames {
    const char* frontEnd[8];
    const char* minorConfig[8];
  };
  void traceAs(tTrace& stream, const char* className, const char* file, const tRegisterNames& names);

 private:
  uint16_t _jumpAddress = 0;
};

// The USB bus variant: the same words, other names for six register bits.
class tHWScanListEntryUSBV22A : public tHWScanListEntryV22A {
 public:
  using tHWScanListEntryV22A::tHWScanListEntryV22A;
  void trace(tTrace& stream) override;
};

}  // namespace nQXSLGEN300
