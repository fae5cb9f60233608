// The regi service of the simulated kernel drivers: decodes each command's
// input by its layout, answers from a script, the device's marshal version or
// its EEPROM image, and records what it received.
#include <cstring>
#include <new>

#include "qxmrl/codes.h"
#include "qxmrl/tDriverBroker.h"
#include "state.h"

namespace qxmrl {

namespace {

// Reported as the origin of errors raised in this file.
constexpr char kFile[] = "tDriverBroker::controlDriver";
// The one resource name the built-in read and write answers accept.
constexpr char kCalEEPROM[] = "CalEEPROM";

// kEnd must stay zero: rows that list fewer than six fields are filled up with it, which is how
// decode finds their end.
enum tField : uint8_t { kEnd, kText, kU32, kU64, kBytes, kMode };

struct tLayout {
  uint32_t code;
  // Whether the command takes an input block at all; answer refuses a block given without need as
  // well as one left out.
  bool hasInput;
  tField fields[6];
};

// One row per command the driver knows, as its input is laid out.
constexpr tLayout kLayouts[] = {
    {0x122BD204, false, {}},
    {0x122BD205, true, {kText, kU32}},
    {0x122BD206, true, {kText, kU32, kU32, kMode}},
    {0x122BD207, true, {kText, kU32, kMode}},
    {0x122BD208, true, {kText, kU32, kU32, kBytes, kMode}},
    {0x122BD209, true, {kText, kU32, kU32, kMode}},
    {0x122BD20A, false, {}},
    {0x122BD20B, false, {}},
    {0x122BD20C, false, {}},
    {0x122BD20D, false, {}},
    {0x122BD20E, true, {kText}},
    {0x122BD20F, true, {kText, kU32, kMode}},
    {0x122BD210, true, {kText, kU32, kMode}},
    {0x122BD211, true, {kText, kU32}},
    {0x122BD212, true, {kText, kU32, kU32, kU32}},
    {0x122BD213, true, {kText, kU32}},
    {0x122BD214, false, {}},
    {0x122BD215, false, {}},
    {0x122BD21A, true, {kText, kU32, kU64, kU64, kMode}},
    {0x122BD21B, true, {kText, kU32, kU64, kMode}},
    {0x122BD21C, true, {kText, kU32, kU64, kMode}},
    {0x122BD21D, true, {kText, kU32, kU64, kMode}},
    {0x122BD21E, true, {kText, kU32}},
};

constexpr uint32_t kQueryMarshalVersion = 0x122BD204;
constexpr uint32_t kWriteResource = 0x122BD208;
constexpr uint32_t kReadResource = 0x122BD209;

// Null stands for an unknown command, which answer turns into an error.
const tLayout* findLayout(uint32_t code) {
  for (const tLayout& layout : kLayouts) {
    if (layout.code == code) return &layout;
  }
  return nullptr;
}

// Little-endian reads over the bytes a block holds; false when they run out.
class tCursor {
 public:
  tCursor(const uint8_t* data, uint32_t size) : _data(data), _size(size) {}
  bool take(uint64_t& value, int width) {
    // Comparing with what remains, instead of adding to the position, cannot overflow, because the
    // position never passes the size.
    if (static_cast<uint32_t>(width) > _size - _position) return false;
    value = 0;
    // Starts at the highest byte, so D2 04 00 00 with width 4 becomes 0x04D2, or 1234.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | _data[_position + static_cast<uint32_t>(i)];
    _position += static_cast<uint32_t>(width);
    return true;
  }
  bool takeBytes(uint64_t count, const uint8_t*& bytes) {
    // The full 64-bit count is compared before it is narrowed below, so a huge count is refused
    // and not cut down to a small one.
    if (count > _size - _position) return false;
    bytes = _data + _position;
    _position += static_cast<uint32_t>(count);
    return true;
  }

 private:
  const uint8_t* _data;
  uint32_t _size;
  uint32_t _position = 0;
};

bool decode(const tLayout& layout, const nQXMRL100::iControlParameterBlock& input, tRegiRecord& record) {
  // A block without data is treated as empty, whatever size it claims.
  tCursor cursor(input.getData(), input.getData() != nullptr ? input.getSize() : 0);
  // The latest number read, which a following kBytes field takes as its length.
  uint64_t last = 0;
  for (tField field : layout.fields) {
    uint64_t value = 0;
    const uint8_t* bytes = nullptr;
    switch (field) {
      case kEnd:
        return true;
      case kText:
        // Text is a 32-bit length followed by that many bytes. That length does not go into last
        // or the values.
        if (!cursor.take(value, 4) || !cursor.takeBytes(value, bytes)) return false;
        record.name.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(value));
        break;
      case kU32:
      case kU64:
        if (!cursor.take(value, field == kU32 ? 4 : 8)) return false;
        // Values keep their input order, and serveResource relies on this to find offset and
        // length by index.
        record.values.push_back(value);
        last = value;
        break;
      case kBytes:
        // Bytes have no length prefix of their own. In the write command, name, offset 16, length
        // 4 are followed by exactly 4 bytes and then the mode.
        if (!cursor.takeBytes(last, bytes)) return false;
        record.bytes.assign(bytes, bytes + last);
        break;
      case kMode:
        if (!cursor.take(value, 4)) return false;
        record.hasMode = true;
        record.mode = static_cast<uint32_t>(value);
        break;
    }
  }
  return true;
}

bool takeRegiScript(tState& s, const nQXORB100::tGUID& device, uint32_t code, int32_t& result,
                    tVector<uint8_t>& output) {
  // Scripts are tried in the order they were added, so the first match for the device and code
  // answers.
  for (auto it = s.regi.scripts.begin(); it != s.regi.scripts.end(); ++it) {
    if (it->device != device || it->code != code) continue;
    result = it->result;
    // Result and output are copied out first, since erasing the entry ends its life.
    output = it->output;
    // A script with times 3 answers twice while counting down to 1, and the third answer removes
    // it. With zero or less it is never used up.
    if (it->times == 1) {
      s.regi.scripts.erase(it);
    } else if (it->times > 1) {
      --it->times;
    }
    return true;
  }
  return false;
}

// The default answer of the EEPROM commands: the range of the image.
void serveResource(tState& s, tRegiRecord& record, nQXMRL100::iControlParameterBlock* output,
                   nQXMDBG100::tStatus2& status) {
  if (record.name != kCalEEPROM) {
    setError(status, nQXMRL100::kRegiUnknownResource, kFile, __LINE__);
    return;
  }
  // Both commands that get here have two 32-bit numbers after the name in their layout, so these
  // two entries exist once decode has succeeded.
  const uint64_t offset = record.values[0];
  const uint64_t length = record.values[1];
  // Both numbers came from 32-bit fields, so the 64-bit sum cannot wrap. A range ending exactly at
  // the image size is accepted.
  if (offset + length > qxmrl_test::kEEPROMSize) {
    setError(status, nQXMRL100::kEEPROMOutOfRange, kFile, __LINE__);
    return;
  }
  tImage& image = deviceImage(s, record.device);
  if (record.code == kWriteResource) {
    // decode took exactly this many bytes using the same length, so the copy stays within the
    // record's buffer.
    if (length != 0) std::memcpy(image.data() + offset, record.bytes.data(), static_cast<size_t>(length));
    return;
  }
  // Reading nothing succeeds even without an output block, which is why this test comes before the
  // null check.
  if (length == 0) return;
  if (output == nullptr) {
    setError(status, nQXMRL100::kRegiMalformedInput, kFile, __LINE__);
    return;
  }
  output->writeBytes(image.data() + offset, static_cast<uint32_t>(length), status);
}

// Checks run from the command code to the input and then to the reply, so a script can replace the
// answer to a well-formed command but cannot hide a bad one.
void answer(tState& s, const tLayout* layout, tRegiRecord& record, nQXMRL100::iControlParameterBlock* input,
            nQXMRL100::iControlParameterBlock* output, nQXMDBG100::tStatus2& status) {
  if (layout == nullptr) {
    setError(status, nQXMRL100::kRegiUnknownCommand, kFile, __LINE__);
    return;
  }
  // When decoding fails partway, the fields read up to then stay in the record.
  if (layout->hasInput != (input != nullptr) || (input != nullptr && !decode(*layout, *input, record))) {
    setError(status, nQXMRL100::kRegiMalformedInput, kFile, __LINE__);
    return;
  }
  int32_t scriptedCode = 0;
  tVector<uint8_t> scripted;
  if (takeRegiScript(s, record.device, record.code, scriptedCode, scripted)) {
    applyReply(output, scripted, scriptedCode, kFile, __LINE__, status);
    return;
  }
  if (record.code == kQueryMarshalVersion) {
    const uint32_t version = deviceEntry(s, record.device).marshalVersion;
    // Split into bytes by hand, lowest first, so the reply does not depend on the host's byte
    // order.
    const uint8_t bytes[4] = {static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8),
                              static_cast<uint8_t>(version >> 16), static_cast<uint8_t>(version >> 24)};
    if (output == nullptr) {
      setError(status, nQXMRL100::kRegiMalformedInput, kFile, __LINE__);
      return;
    }
    output->writeBytes(bytes, sizeof bytes, status);
    return;
  }
  // The remaining known commands succeed without output when no script answers them.
  if (record.code == kWriteResource || record.code == kReadResource) serveResource(s, record, output, status);
}

}  // namespace

}  // namespace qxmrl

namespace nQXMRL120 {

void tDriverBroker::controlDriver(const nQXORB100::tGUID& device, uint32_t code,
                                  nQXMRL100::iControlParameterBlock* input, nQXMRL100::iControlParameterBlock* output,
                                  nQXMDBG100::tStatus2& status) noexcept try {
  if (status.isFatal()) return;
  qxmrl::tState& s = qxmrl::state();
  // Held to the end of the body, so the sequence number, the answer and the record of one command
  // are not mixed with another's.
  qxmrl::tLock lock(s);
  qxmrl::tRegiRecord record;
  record.sequence = qxpalu_standin::nextEventSequence();
  record.device = device;
  record.code = code;
  record.hasInput = input != nullptr;
  record.inputSize = input != nullptr ? input->getSize() : 0;
  record.hasOutput = output != nullptr;
  // Sizes are taken before the answer writes to the block.
  record.outputSize = output != nullptr ? output->getSize() : 0;
  qxmrl::answer(s, qxmrl::findLayout(code), record, input, output, status);
  // Must follow answer, so that the record shows the final status, errors included.
  record.result = status.code;
  if (qxpalu_standin::recording()) s.regi.records.push_back(std::move(record));
} catch (const std::bad_alloc&) {
  // Running out of memory becomes a status error, since this function is noexcept and an escaping
  // exception would end the program.
  qxmrl::setError(status, nQXMRL100::kMemoryFull, qxmrl::kFile, __LINE__);
}

}  // namespace nQXMRL120

namespace qxmrl_test {

void setRegiMarshalVersion(const nQXORB100::tGUID& device, uint32_t version) {
  qxmrl::tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  // Takes effect for later version queries, unless a script for that command answers first.
  qxmrl::deviceEntry(s, device).marshalVersion = version;
}

void scriptRegi(const nQXORB100::tGUID& device, uint32_t code, const tReply& reply) {
  qxmrl::tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  // Added at the end, so earlier scripts for the same device and code answer before this one.
  s.regi.scripts.push_back(qxmrl::tRegiScript{
      device, code, reply.code, qxmrl::tVector<uint8_t>(reply.output.begin(), reply.output.end()), reply.times});
}

std::vector<tRegiCommand> regiCommands() {
  qxmrl::tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  // The result is a copy made under the lock, so the caller can go through it while new commands
  // are being recorded.
  std::vector<tRegiCommand> result;
  for (const qxmrl::tRegiRecord& r : s.regi.records) {
    tRegiCommand c;
    // Copies the common head in one assignment; the name, values and bytes are copied separately
    // into the containers of the test type.
    static_cast<tRegiCommandHead&>(c) = r;
    c.name.assign(r.name.c_str(), r.name.size());
    c.values.assign(r.values.begin(), r.values.end());
    c.bytes.assign(r.bytes.begin(), r.bytes.end());
    result.push_back(std::move(c));
  }
  return result;
}

}  // namespace qxmrl_test
