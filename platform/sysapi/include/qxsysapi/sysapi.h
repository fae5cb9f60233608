#pragma once
// The system configuration API: devices found by alias.
//
//   qxsys::iFramework* framework = nullptr;
//   if (qxsysInstantiateFramework3(1, 0, 2, u"qxdmmscx,kaptrix", &framework) == 0) {
//     qxsys::iFilter* filter = nullptr;
//     framework->createFilter(&filter);
//     filter->setString(0x101D000, u"Dev1");
//     qxsys::iEnumeration* found = nullptr;
//     if (framework->findHardware(u"//localhost/qxdmmscx,kaptrix", 2, filter, &found) == 0) ...
//   }
//
// Every object is reference-counted: addReference and release, the object
// goes with its last reference. Results are 32-bit codes: 0 success,
// kNothingFound (1) for an empty search and the end of an enumeration,
// negative failures. Texts go in as UTF-16 and come out as API strings: 32-bit
// wide characters with their 32-bit count in the four bytes in front of them,
// the block (from the count on) released with free(). All calls are
// thread-safe.

#include <cstdint>

#define QXSYSAPI_API __attribute__((visibility("default")))

namespace qxsys {

using tResult = int32_t;

inline constexpr tResult kNothingFound = 1;
// The item has no such property.
inline constexpr tResult kNoSuchProperty = static_cast<tResult>(0x80040371u);
// A null argument, or a property read as another type than it has.
inline constexpr tResult kInvalidArgument = static_cast<tResult>(0x80070057u);
inline constexpr tResult kOutOfMemory = static_cast<tResult>(0x8007000Eu);

class QXSYSAPI_API iObject {
 public:
  virtual uint32_t addReference() noexcept = 0;
  virtual uint32_t release() noexcept = 0;

 protected:
  ~iObject() = default;
};

class QXSYSAPI_API iFilter : public iObject {
 public:
  virtual tResult setString(uint32_t property, const char16_t* value) noexcept = 0;

 protected:
  ~iFilter() = default;
};

class QXSYSAPI_API iItem : public iObject {
 public:
  // Booleans read as 0 or 1.
  virtual tResult getBool(uint32_t property, int16_t* value) noexcept = 0;
  virtual tResult getInteger(uint32_t property, uint32_t* value) noexcept = 0;
  virtual tResult getGUID(uint32_t property, uint8_t* sixteenBytes) noexcept = 0;
  // A new API string.
  virtual tResult getString(uint32_t property, wchar_t** value) noexcept = 0;

 protected:
  ~iItem() = default;
};

class QXSYSAPI_API iEnumeration : public iObject {
 public:
  // Up to `count` items (the API gives 1 per call): 0 while items come,
  // kNothingFound at the end with `fetched` 0.
  virtual tResult next(uint32_t count, iItem** item, uint32_t* fetched) noexcept = 0;

 protected:
  ~iEnumeration() = default;
};

class QXSYSAPI_API iFramework : public iObject {
 public:
  virtual tResult createFilter(iFilter** filter) noexcept = 0;
  // Devices whose alias is the filter's alias (property 0x101D000), in the
  // order of the configuration: 0 and an enumeration when there is one,
  // kNothingFound and none otherwise.
  virtual tResult findHardware(const char16_t* searchPath, int32_t mode, iFilter* filter,
                               iEnumeration** found) noexcept = 0;

 protected:
  ~iFramework() = default;
};

}  // namespace qxsys

extern "C" {
// Opens the framework of the listed frameworks (a comma-separated list).
QXSYSAPI_API qxsys::tResult qxsysInstantiateFramework3(int32_t version, int32_t reserved, int32_t mode,
                                                       const char16_t* frameworkList,
                                                       qxsys::iFramework** framework) noexcept;
}
