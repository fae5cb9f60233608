#pragma once
// The tests' own transcription of the catalogue, written per attribute as the
// facts of each class demand it, independently of the library's rule table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qxneutral/guidText.h"

namespace qxslsdc_test {

enum tKind { kBusOrKVEL, kDeviceClass, kProduct };

struct tClassFacts {
  const char* name;
  qxneutral::tGuidBytes guid;
  tKind kind;
  int32_t productNumber;
  int32_t busKind;  // 0: none
  std::u32string displayName;
  qxneutral::tGuidBytes parentGuid;
  qxneutral::tGuidBytes busClassGuid;  // all zero: none
};

// The 21 classes in GUID order.
const std::vector<tClassFacts>& classFacts();
const tClassFacts& factsOf(const std::string& name);

struct tExpected {
  int32_t type = 0;
  int32_t count = -1;
  std::vector<int32_t> numbers;       // types 1, 2, 3, 9, 10
  std::u32string text;                // type 7
  std::vector<std::u32string> texts;  // type 15
  qxneutral::tGuidBytes guid{};            // type 8
};

// Every attribute ID any class carries, ascending.
const std::vector<uint32_t>& attributeIDs();

// The attribute as a class carries it; none when the class lacks it.
std::optional<tExpected> expectedAttribute(const tClassFacts& facts, uint32_t id);

// Empty when the value matches, else what differs.
std::string compareValue(const tExpected& expected, const void* value);

}  // namespace qxslsdc_test
