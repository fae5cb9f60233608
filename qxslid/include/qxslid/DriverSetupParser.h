#pragma once
// The parser of a driver-setup text: items of a tag, ":", a value and ";".
// It knows no tags of its own: callers register the tags they accept, parse,
// then read typed values. A strict parse refuses unknown tags; a non-strict
// one keeps them in the order they appear. Tags compare caselessly with full
// Unicode case folding; keyword values byte by byte.
//
// It also finds the driver-setup text of an IVI option string (the value of
// its "DriverSetup" item) and takes the "Language" item out of it.
//
// Every operation takes a qxerr::Status last and does nothing when it already
// holds an error. Failures are 0xBFFA004C with the usage of the failure,
// -52003 for a misuse (a value read before a successful parse, a tag that is
// not registered, an empty or repeated tag registration, a strict parse
// without tags) and -52000 when memory is short.

#include <cstddef>
#include <cstdint>

#include "qxhtl/BasicString.h"

namespace qxerr {
class Status;
}

namespace qxslid {

// Sizes of the buffers of splitLanguageToBuffers.
inline constexpr size_t kLanguageBufferSize = 16;
inline constexpr size_t kRemainderBufferSize = 512;

class iDriverSetupParser {
 public:
  virtual ~iDriverSetupParser() = default;
  virtual void addTag(const char* tag, qxerr::Status& status) noexcept = 0;
  virtual void parseStrict(const char* text, qxerr::Status& status) noexcept = 0;
  virtual void parse(const char* text, bool strict, qxerr::Status& status) noexcept = 0;
  virtual size_t getString(const char* tag, char* buffer, size_t bufferSize, bool& found,
                           qxerr::Status& status) noexcept = 0;
  virtual void getInt64(const char* tag, int64_t& value, bool& found, qxerr::Status& status) noexcept = 0;
  virtual void getUInt64(const char* tag, uint64_t& value, bool& found, qxerr::Status& status) noexcept = 0;
  virtual void getInt32(const char* tag, int32_t& value, bool& found, qxerr::Status& status) noexcept = 0;
  virtual void getUInt32(const char* tag, uint32_t& value, bool& found, qxerr::Status& status) noexcept = 0;
  virtual void getBool(const char* tag, bool& value, bool& found, qxerr::Status& status) noexcept = 0;
  virtual void getAutoCloseBehavior(const char* tag, int32_t& value, bool& found, qxerr::Status& status) noexcept = 0;
  virtual void getCoexistenceBehavior(const char* tag, int32_t& value, bool& found,
                                      qxerr::Status& status) noexcept = 0;
  virtual void splitLanguageToBuffers(const char* options, char* language, char* remainder,
                                      qxerr::Status& status) noexcept = 0;
  virtual void splitLanguage(const char* options, qxhtl::String& language, qxhtl::String* remainder,
                             qxerr::Status& status) noexcept = 0;
  virtual void extractDriverSetup(const char* options, qxhtl::String& text, qxerr::Status& status) noexcept = 0;
};

class DriverSetupParser : public iDriverSetupParser {
 public:
  DriverSetupParser() noexcept = default;
  ~DriverSetupParser() override;
  DriverSetupParser(const DriverSetupParser&) = delete;
  DriverSetupParser& operator=(const DriverSetupParser&) = delete;

  // Registers the trimmed tag with an empty value.
  void addTag(const char* tag, qxerr::Status& status) noexcept override;
  void parseStrict(const char* text, qxerr::Status& status) noexcept override;
  // An empty text is a valid, empty driver setup.
  void parse(const char* text, bool strict, qxerr::Status& status) noexcept override;
  // `found`: the tag has a value. A value shorter than `bufferSize` is copied
  // with its NUL and its length returned; otherwise the buffer is left alone
  // and the length + 1 returned.
  size_t getString(const char* tag, char* buffer, size_t bufferSize, bool& found,
                   qxerr::Status& status) noexcept override;
  // The typed getters give 0 (false) and `found` false for a tag without
  // value; a value that does not convert fails with the usage
  // "kSidlNotInteger" or "kSidlNotBoolean" and the value.
  void getInt64(const char* tag, int64_t& value, bool& found, qxerr::Status& status) noexcept override;
  void getUInt64(const char* tag, uint64_t& value, bool& found, qxerr::Status& status) noexcept override;
  void getInt32(const char* tag, int32_t& value, bool& found, qxerr::Status& status) noexcept override;
  void getUInt32(const char* tag, uint32_t& value, bool& found, qxerr::Status& status) noexcept override;
  void getBool(const char* tag, bool& value, bool& found, qxerr::Status& status) noexcept override;
  // "Never" 0, "SameProcess" 1, "AnyProcess" 2 (tAutoCloseBehavior of the
  // session records); 1 when the tag has no value.
  void getAutoCloseBehavior(const char* tag, int32_t& value, bool& found, qxerr::Status& status) noexcept override;
  // "RespectAutoCloseBehavior" 0, "AllowSessionOverlapSameProcess" 1
  // (tCoexistence of the session records); 0 when the tag has no value.
  void getCoexistenceBehavior(const char* tag, int32_t& value, bool& found,
                              qxerr::Status& status) noexcept override;
  // splitLanguage into a buffer of kLanguageBufferSize bytes and one of
  // kRemainderBufferSize (or null), each cut to its size less one.
  void splitLanguageToBuffers(const char* options, char* language, char* remainder,
                              qxerr::Status& status) noexcept override;
  // The value of the driver setup's "Language" item and the trimmed option
  // string without that item (without the whole "DriverSetup" item when the
  // language is all of it); without such an item the language is empty and
  // the remainder the trimmed option string. A null option string gives two
  // empty texts.
  void splitLanguage(const char* options, qxhtl::String& language, qxhtl::String* remainder,
                     qxerr::Status& status) noexcept override;
  // The driver-setup text of an option string: the whole trimmed string when
  // it holds no "=", else the value of its first "DriverSetup" item up to the
  // next ",".
  void extractDriverSetup(const char* options, qxhtl::String& text, qxerr::Status& status) noexcept override;

  bool parsed() const noexcept { return _parsed; }
  size_t tagCount() const noexcept { return _count; }
  // The tag and value of entry `index` (registration order, then the order
  // of first appearance of unknown tags in a non-strict parse). A tag text
  // stays valid until the next addTag or parse.
  const char* tagAt(size_t index) const noexcept;
  const char* valueAt(size_t index) const noexcept;

 private:
  // The tag is _tags from tagOffset, tagLength bytes and a NUL.
  struct tEntry {
    size_t tagOffset;
    size_t tagLength;
    qxhtl::String value;
  };

  tEntry* find(const char* begin, const char* end) noexcept;
  // The entry of a registered tag after a successful parse; -52003 otherwise.
  tEntry* entryForRead(const char* tag, qxerr::Status& status) noexcept;
  // Appends an entry; -52000 when the array cannot grow.
  tEntry* append(const char* tag, size_t tagLength, qxerr::Status& status) noexcept;
  // The value of a tag that has one, else null with `found` false.
  const char* valueForRead(const char* tag, bool& found, qxerr::Status& status) noexcept;

  // The texts of all tags, one after the other, each with its NUL: one
  // block instead of one per tag.
  qxhtl::String _tags;
  tEntry* _entries = nullptr;
  size_t _count = 0;
  size_t _capacity = 0;
  bool _parsed = false;
};

}  // namespace qxslid
