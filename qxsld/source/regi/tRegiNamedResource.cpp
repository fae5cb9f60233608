/*
 * Binds a resource name to a tRegiProxy, so that callers need not pass the name with each command.
 * The constructor builds the proxy first and then copies the name; later calls send that copy. The
 * byte transfers all go through the private write and read, which differ in the mask they are
 * given and turn the vector's size into the command's 32-bit length.
 */
#include "qxsld/tRegiNamedResource.h"

#include <cstring>

#include "codes.h"
#include "qxrt/component.h"
#include "qxrt/unitStatus.h"

namespace nQXSLD110 {

namespace {

constexpr qxrt::tUnitStatus setCode{"includes/qxRegiTools/utils"};
constexpr int32_t kLineLengthTooLarge = 33;
constexpr int32_t kLineNameMemory = 52;

// The vector's length as the command carries it: 0, with the failure noted,
// when 32 bits cannot count it. The failure reaches the status after the
// command, under the merge rule.
uint32_t commandLength(size_t size, bool& tooLarge) noexcept {
  // A size of 4294967295 still passes; 4294967296 gives length 0 and sets the flag.
  tooLarge = size > UINT32_MAX;
  return tooLarge ? 0 : static_cast<uint32_t>(size);
}

void reportTooLarge(bool tooLarge, nQXMDBG100::tStatus2& status) noexcept {
  if (tooLarge) setCode(status, kRegiLengthTooLarge, kLineLengthTooLarge);
}

}  // namespace

iRegiNamedResource::~iRegiNamedResource() = default;

tRegiNamedResource::tRegiNamedResource(const nQXORB100::tGUID& device, const char* name,
                                       nQXMDBG100::tStatus2& status) noexcept
    : _proxy(device, status) {
  // After a failed proxy set-up the name is not copied.
  if (status.isFatal()) return;
  // A null name is treated as the empty name.
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  if (!_name.assign(name != nullptr ? name : "", length)) {
    setCode(status, qxrt::kStatus2MemoryFull, kLineNameMemory);
  }
}

tRegiNamedResource::~tRegiNamedResource() = default;

void tRegiNamedResource::setValue(uint32_t a, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  _proxy.command205(_name.c_str(), a, status);
}

void tRegiNamedResource::setValues(uint32_t a, uint32_t b, uint32_t c, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  _proxy.command212(_name.c_str(), a, b, c, status);
}

void tRegiNamedResource::writeAll(uint32_t offset, tConstByteVector bytes, nQXMDBG100::tStatus2& status) {
  write(offset, bytes, kMaskAll, status);
}

void tRegiNamedResource::writeWithFlag(uint32_t offset, tConstByteVector bytes, int32_t flag,
                                       nQXMDBG100::tStatus2& status) {
  // Just the value 1 selects kMaskFlag; any other flag, such as 2 or -1, sends mask 0.
  write(offset, bytes, flag == 1 ? kMaskFlag : 0, status);
}

// The unnamed number is ignored: the amount read follows from the size of `buffer`.
void tRegiNamedResource::readAll(uint32_t offset, uint32_t, tByteVector buffer, nQXMDBG100::tStatus2& status) {
  read(offset, buffer, kMaskAll, status);
}

void tRegiNamedResource::readCalibration(uint32_t offset, uint32_t, tByteVector buffer, nQXMDBG100::tStatus2& status) {
  read(offset, buffer, kMaskCalibration, status);
}

uint32_t tRegiNamedResource::queryValue(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  return _proxy.command20E(_name.c_str(), status);
}

void tRegiNamedResource::write(uint32_t offset, tConstByteVector bytes, int32_t mask,
                               nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  bool tooLarge = false;
  const uint32_t length = commandLength(bytes.size, tooLarge);
  _proxy.command208(_name.c_str(), offset, length, bytes.data, mask, status);
  // Comes after the command, since an error set earlier would make the proxy return without
  // sending it.
  reportTooLarge(tooLarge, status);
}

void tRegiNamedResource::read(uint32_t offset, tByteVector buffer, int32_t mask,
                              nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  bool tooLarge = false;
  const uint32_t length = commandLength(buffer.size, tooLarge);
  _proxy.command209(_name.c_str(), offset, length, buffer.data, mask, status);
  reportTooLarge(tooLarge, status);
}

}  // namespace nQXSLD110
