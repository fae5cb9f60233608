// Arbitrary bytes as the external form of the calibration settings, read
// through the settings made by name. No crash and no leak; a read that
// leaves the status 0 took exactly the bytes its writing gives back, and a
// read that does not leaves the name as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calibrationProtocol.h"
#include "qxmrl/primitiveSettings.h"
#include "qxorb/tClass.h"
#include "qxorb/tMemoryStreams.h"

namespace {

struct tMade {
  nQXORB100::tClass cls;
  nQXORB100::tObject* object = nullptr;
  nQXMRL100::iPrimitiveSettings* settings = nullptr;
  tMade() {
    int32_t status = 0;
    cls = nQXORB100::tClass::forName(nQXDMM220::kCalibrationSettingsClassName, status);
    object = cls.newInstance(status);
    if (object == nullptr) std::abort();
    settings = static_cast<nQXMRL100::iPrimitiveSettings*>(
        object->___CPPKRLDynamicCast(&nQXMRL100::iPrimitiveSettings::___classID));
    if (settings == nullptr) std::abort();
  }
  ~tMade() {
    int32_t status = 0;
    cls.deleteInstance(object, status);
  }
};

// The external form, written by the settings.
struct tForm {
  explicit tForm(const nQXMRL100::iPrimitiveSettings& settings) { settings.writeExternal(writer, status); }
  nQXORB100::tMemoryWriter writer;
  int32_t status = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tMade made;
  const tForm before(*made.settings);
  nQXORB100::tMemoryReader reader(data, size);
  int32_t status = 0;
  made.settings->readExternal(reader, status);
  const tForm after(*made.settings);
  if (after.status != 0) std::abort();
  if (status == 0) {
    if (after.writer.size() != reader.position() || std::memcmp(after.writer.data(), data, reader.position()) != 0) {
      std::abort();
    }
  } else {
    // The name (after the 4-byte ID) stays as it was.
    if (after.writer.size() != before.writer.size() ||
        std::memcmp(after.writer.data() + 4, before.writer.data() + 4, before.writer.size() - 4) != 0) {
      std::abort();
    }
  }
  return 0;
}
