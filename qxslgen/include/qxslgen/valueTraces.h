#pragma once
// Traceable holders of one enumerated value that print its text into a trace
// line. A value outside the listed ones prints nothing, except the entry type,
// which prints "Entry Type = Unknown".

#include <cstdint>

#include "qxmdbg/tTrace.h"

namespace nQXSLGEN300 {

class tEntryTypeTrace : public nQXMDBG100::iTraceable {
 public:
  explicit tEntryTypeTrace(int32_t type) : _type(type) {}
  void trace(nQXMDBG100::tTrace& stream) override;

 private:
  int32_t _type;
};

class tAZTypeTrace : public nQXMDBG100::iTraceable {
 public:
  explicit tAZTypeTrace(int32_t type) : _type(type) {}
  void trace(nQXMDBG100::tTrace& stream) override;

 private:
  int32_t _type;
};

class tWindowTypeTrace : public nQXMDBG100::iTraceable {
 public:
  explicit tWindowTypeTrace(int32_t type) : _type(type) {}
  void trace(nQXMDBG100::tTrace& stream) override;

 private:
  int32_t _type;
};

class tDecimationTypeTrace : public nQXMDBG100::iTraceable {
 public:
  tDecimationTypeTrace(int32_t type, int32_t rate) : _type(type), _rate(rate) {}
  void trace(nQXMDBG100::tTrace& stream) override;

 private:
  int32_t _type;
  int32_t _rate;
};

class tDataTransferWidthTrace : public nQXMDBG100::iTraceable {
 public:
  explicit tDataTransferWidthTrace(int32_t width) : _width(width) {}
  void trace(nQXMDBG100::tTrace& stream) override;

 private:
  int32_t _width;
};

}  // namespace nQXSLGEN300
