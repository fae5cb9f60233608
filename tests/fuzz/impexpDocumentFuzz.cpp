// Documents that pass the schema, built from the bytes: header integers of
// any width, version texts, zero to three devices, known and unknown
// attribute ids, every kind of value, and nesting near the limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "impexpFuzzSupport.h"

namespace {

// Draws decisions from the fuzz bytes. Past the end next() yields 0, so the remaining picks take
// entry 0, texts come out empty and the document is still completed. The bytes are not copied and
// must outlive the reader.
class tBytes {
 public:
  tBytes(const uint8_t* data, size_t size) : _data(data), _size(size) {}
  uint8_t next() { return _position < _size ? _data[_position++] : 0; }
  template <size_t N>
  const char* pick(const char* const (&choices)[N]) {
    return choices[next() % N];
  }
  // The first byte drawn sets the length, up to and including `most`: with `most` 3, a byte of 7
  // gives 7 % 4 = 3 characters. An escaped quote or backslash adds one more to the output.
  std::string text(size_t most) {
    size_t length = next() % (most + 1);
    std::string out;
    for (size_t i = 0; i < length; ++i) {
      char c = static_cast<char>(next());
      if (c == '"' || c == '\\') out += '\\';
      // The unsigned cast keeps bytes from 0x80 up out of this test where char is signed. NUL
      // becomes x too, so the document holds no early terminator.
      if (static_cast<unsigned char>(c) < 0x20) c = 'x';
      out += c;
    }
    return out;
  }

 private:
  const uint8_t* _data;
  size_t _size;
  size_t _position = 0;
};

const char* const kIntegers[] = {"1", "0", "2", "3", "-1", "2147483647", "2147483648", "-2147483649", "4294967295",
                                 "4294967296", "9223372036854775807", "18446744073709551616", "28816", "-0"};
const char* const kVersions[] = {"22.5.0f58", "0.0.0a0", "255.15.15d16383", "256.0.0f1", "22.5.0f58x", "22.05.0f1",
                                 "", "22.5", "1.1.1b99999999999999999999"};
const char* const kIds[] = {"1150001", "1150002", "1150003", "1150004", "1150005", "1150006", "1150007",
                            "1150008", "1150009", "-1", "4294967295", "4294967296", "1.5"};
const char* const kValues[] = {"0", "-5", "7", "2147483648", "-2147483649", "9223372036854775807",
                               "9223372036854775808", "18446744073709551615", "1e400", "1.5", "-0.0", "5e-324",
                               "true", "false", "null", "\"text\"", "\"\"", "{}", "[]", "[1, [2]]"};
// 28816 is the model the session was opened with; listing it twice gives it two of the six slots.
const char* const kModels[] = {"28816", "28816", "1", "4294967296", "\"28816\"", "28816.0"};

std::string nested(size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

std::string value(tBytes& in) {
  switch (in.next() % 8) {
    case 0:
      return "\"" + in.text(20) + "\"";
    case 1:
      // 58 to 67 brackets, inside the three levels of document object, attribute array and
      // attribute object: a byte of 3 gives 61, or 64 in all.
      return nested(58 + in.next() % 10);
    default:
      return in.pick(kValues);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tBytes in(data, size);
  std::string document = "{\"formatVersion\": " + std::string(in.pick(kIntegers)) +
                         ", \"oldestCompatibleFormatVersion\": " + in.pick(kIntegers) +
                         ", \"timeStamp\": \"t\", \"session\": {\"channels\": \"" + in.text(3) +
                         "\", \"optionString\": \"\"}, \"generatedBy\": {\"name\": \"n\", \"version\": \"" +
                         (in.next() % 4 == 0 ? in.text(12) : std::string(in.pick(kVersions))) + "\"}, \"devices\": [";
  size_t devices = in.next() % 4;
  for (size_t i = 0; i < devices; ++i) {
    // The std::string around the separator makes the + a concatenation; two plain char pointers
    // cannot be added.
    document += std::string(i > 0 ? ", " : "") + "{\"alias\": \"" + in.text(4) + "\", \"modelNumber\": " +
                in.pick(kModels) + "}";
  }
  document += "], \"attributes\": [";
  size_t attributes = in.next() % 9;
  for (size_t i = 0; i < attributes; ++i) {
    document += std::string(i > 0 ? ", " : "") + "{\"id\": " + in.pick(kIds) + ", \"name\": \"" + in.text(4) +
                "\", \"channel\": \"" + (in.next() % 8 == 0 ? "0" : "") + "\", \"value\": " + value(in) + "}";
  }
  document += "]}";
  // The count includes the terminating NUL that c_str() provides.
  qxfuzz::target().import(document.c_str(), static_cast<int32_t>(document.size() + 1));
  return 0;
}
