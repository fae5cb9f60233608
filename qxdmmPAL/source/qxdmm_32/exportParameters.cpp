#include "exportParameters.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "qxivi/engine.h"
#include "statusMapping.h"

namespace qxdmmPAL {

namespace {

// The words of a refusal with the parameter's name: an elaboration's
// length at most.
constexpr size_t kElaborationSize = 1024;

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool wordsName(const char* words, const char* name) noexcept {
  if (words == nullptr || name == nullptr || name[0] == '\0') return false;
  // From each start of a word, the name's letters and digits against the
  // words' with the spaces and signs between the words skipped; the match
  // ends where a word ends.
  for (const char* start = words; *start != '\0'; ++start) {
    if (!isWordCharacter(*start) || (start != words && isWordCharacter(start[-1]))) continue;
    const char* w = start;
    const char* n = name;
    while (*n != '\0' && *w != '\0') {
      if (!isWordCharacter(*n)) {
        ++n;
        continue;
      }
      if (!isWordCharacter(*w)) {
        ++w;
        continue;
      }
      if (folded(*w) != folded(*n)) break;
      ++w;
      ++n;
    }
    if (*n == '\0' && !isWordCharacter(*w)) return true;
  }
  return false;
}

ViStatus recordParameterRefusal(ViSession session, ViStatus code, tParameter parameter, const char* words) noexcept {
  const char* said = words != nullptr ? words : "";
  char text[kElaborationSize];
  if (said[0] == '\0') {
    std::snprintf(text, sizeof text, "%s", parameter.name);
  } else if (wordsName(said, parameter.name)) {
    std::snprintf(text, sizeof text, "%s", said);
  } else {
    std::snprintf(text, sizeof text, "%s (%s)", said, parameter.name);
  }
  recordErrorInfo(session, VI_FALSE, code, Ivi_ParamPositionError(parameter.position), text);
  return code;
}

ViStatus checkBoolean(ViSession session, ViBoolean value, tParameter parameter, const char* words) noexcept {
  if (value == VI_TRUE || value == VI_FALSE) return VI_SUCCESS;
  char text[128];
  std::snprintf(text, sizeof text, "%s is %u, neither VI_TRUE nor VI_FALSE", words, static_cast<unsigned>(value));
  return recordParameterRefusal(session, kInvalidValue, parameter, text);
}

}  // namespace qxdmmPAL
