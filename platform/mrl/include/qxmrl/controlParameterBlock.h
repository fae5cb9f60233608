#pragma once
// Control parameter blocks: the byte blocks that carry a control call's input
// and output to the device.
//
// A block holds bytes [0, getSize()) and keeps a write cursor and a read
// cursor, both starting at 0. tDelegatingControlParameterBlock adds the typed
// operations on top of the raw ones; values are encoded little-endian:
//   U8 1 byte, U16 2, I32/U32 4, U64 8, F64 8 (bit pattern),
//   Text: U32 byte count, then the bytes (no terminator).
//
// tFixedSizeControlParameterBlock(n): n bytes, all readable from the start
// (zero-filled when the block owns them), written in place from position 0. A
// write past n fails with kBlockOverflow and writes nothing.
// tGrowableControlParameterBlock: starts empty and appends; it grows by
// doubling, and a growth that fails gives kMemoryFull and writes nothing.
// Reading past the bytes held fails with kBlockOverRead and reads 0.
// Every operation does nothing on an error status.

#include <cstddef>
#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/export.h"
#include "qxorb/tString.h"

namespace nQXMRL100 {

class QXMRL_API iControlParameterBlock {
 public:
  // Blocks made with new live on the platform allocator: null on failure,
  // never a throw, freed by the same allocator whichever library deletes them.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  virtual ~iControlParameterBlock();

  virtual const uint8_t* getData() const noexcept = 0;
  virtual uint32_t getSize() const noexcept = 0;
  virtual uint32_t getCapacity() const noexcept = 0;

  // At the write cursor, then advances it.
  virtual void writeBytes(const void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) = 0;
  // At the read cursor, then advances it.
  virtual void readBytes(void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) = 0;
  // Both cursors back to 0; a growable block also drops its bytes.
  virtual void rewind() noexcept = 0;
};

class QXMRL_API tDelegatingControlParameterBlock : public iControlParameterBlock {
 public:
  ~tDelegatingControlParameterBlock() override;

  void writeU8(uint8_t value, nQXMDBG100::tStatus2& status);
  void writeU16(uint16_t value, nQXMDBG100::tStatus2& status);
  void writeI32(int32_t value, nQXMDBG100::tStatus2& status);
  void writeU32(uint32_t value, nQXMDBG100::tStatus2& status);
  void writeU64(uint64_t value, nQXMDBG100::tStatus2& status);
  void writeF64(double value, nQXMDBG100::tStatus2& status);
  // A null text is written as "".
  void writeText(const char* text, nQXMDBG100::tStatus2& status);

  uint8_t readU8(nQXMDBG100::tStatus2& status);
  uint16_t readU16(nQXMDBG100::tStatus2& status);
  int32_t readI32(nQXMDBG100::tStatus2& status);
  uint32_t readU32(nQXMDBG100::tStatus2& status);
  uint64_t readU64(nQXMDBG100::tStatus2& status);
  double readF64(nQXMDBG100::tStatus2& status);
  // kBlockOverRead when the count runs past the bytes held (text unchanged);
  // kMemoryFull when the text cannot be stored.
  void readText(nQXORB100::tString& text, nQXMDBG100::tStatus2& status);

 protected:
  tDelegatingControlParameterBlock() noexcept = default;

 private:
  uint64_t readLittleEndian(int width, nQXMDBG100::tStatus2& status);
  void writeLittleEndian(uint64_t value, int width, nQXMDBG100::tStatus2& status);
};

class QXMRL_API tFixedSizeControlParameterBlock final : public tDelegatingControlParameterBlock {
 public:
  // Its own zero-filled bytes. Nothing is allocated for up to kInlineSize
  // bytes; a larger block that cannot be had gives kMemoryFull (the block then
  // holds 0 bytes). Nothing is allocated on an error status.
  tFixedSizeControlParameterBlock(uint32_t size, nQXMDBG100::tStatus2& status) noexcept;
  // The caller's bytes, used as they are and never freed.
  tFixedSizeControlParameterBlock(void* buffer, uint32_t size) noexcept;
  ~tFixedSizeControlParameterBlock() override;
  tFixedSizeControlParameterBlock(const tFixedSizeControlParameterBlock&) = delete;
  tFixedSizeControlParameterBlock& operator=(const tFixedSizeControlParameterBlock&) = delete;

  static constexpr uint32_t kInlineSize = 16;

  const uint8_t* getData() const noexcept override { return _data; }
  uint32_t getSize() const noexcept override { return _size; }
  uint32_t getCapacity() const noexcept override { return _size; }
  void writeBytes(const void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) override;
  void readBytes(void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) override;
  void rewind() noexcept override;

 private:
  uint8_t _inline[kInlineSize] = {};
  uint8_t* _data;
  uint32_t _size;
  bool _owned;
  uint32_t _writePosition = 0;
  uint32_t _readPosition = 0;
};

class QXMRL_API tGrowableControlParameterBlock final : public tDelegatingControlParameterBlock {
 public:
  // Reserves `initialCapacity` bytes; kMemoryFull when they cannot be had (the
  // block then starts without storage). Nothing is allocated on an error
  // status.
  tGrowableControlParameterBlock(uint32_t initialCapacity, nQXMDBG100::tStatus2& status) noexcept;
  ~tGrowableControlParameterBlock() override;
  tGrowableControlParameterBlock(const tGrowableControlParameterBlock&) = delete;
  tGrowableControlParameterBlock& operator=(const tGrowableControlParameterBlock&) = delete;

  const uint8_t* getData() const noexcept override { return _data; }
  uint32_t getSize() const noexcept override { return _size; }
  uint32_t getCapacity() const noexcept override { return _capacity; }
  void writeBytes(const void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) override;
  void readBytes(void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) override;
  void rewind() noexcept override;

 private:
  uint8_t* _data = nullptr;
  uint32_t _size = 0;
  uint32_t _capacity = 0;
  uint32_t _readPosition = 0;
};

}  // namespace nQXMRL100
