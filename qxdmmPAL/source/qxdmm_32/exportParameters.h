#pragma once
// Every export's parameters as the public header declares them, in its
// order, generated from qxdmmPAL.h when the front end is built
// (exportParameters.cmake). A refusal names its parameter from here, by the
// header's position and name, so neither can differ from the header; a name
// the export does not have stops the build.
//
//   frame.checkPointer(reading, parameters::qxdmmPAL_Read["reading"], "Null address for Reading");

#include <cstddef>
#include <string_view>

#include "qxdmmPAL.h"
#include "qxivi/types.h"

namespace qxdmmPAL {

// A parameter of an export: its position (the first is 1) and its name.
struct tParameter {
  ViInt32 position = 0;
  const char* name = "";
};

template <size_t N>
struct tExportParameters {
  const char* exportName;
  const char* names[N];

  consteval tParameter operator[](std::string_view name) const {
    for (size_t i = 0; i < N; ++i) {
      if (name == names[i]) return {static_cast<ViInt32>(i + 1), names[i]};
    }
    throw "the export has no parameter of this name";
  }
  static constexpr size_t size() { return N; }
};

template <class... Names>
consteval tExportParameters<sizeof...(Names)> makeExportParameters(const char* exportName, Names... names) {
  return {exportName, {names...}};
}

namespace parameters {
#define QX_EXPORT_PARAMETERS(exportName, ...) \
  inline constexpr auto exportName = makeExportParameters(#exportName, __VA_ARGS__);
#include "exportParameters.inc"
#undef QX_EXPORT_PARAMETERS
}  // namespace parameters

namespace parametersCheck {
template <class... Arguments>
constexpr size_t arity(ViStatus (*)(Arguments...) noexcept) {
  return sizeof...(Arguments);
}
// The generated lists have the declarations' lengths, and every position
// has its code (the engine's Ivi_ParamPositionError knows 1 to 9).
inline constexpr size_t kMostPositions = 9;
#define QX_EXPORT_PARAMETERS(exportName, ...)                                        \
  static_assert(arity(&::exportName) == parameters::exportName.size(), #exportName); \
  static_assert(parameters::exportName.size() <= kMostPositions, #exportName);
#include "exportParameters.inc"
#undef QX_EXPORT_PARAMETERS
}  // namespace parametersCheck

// Records the refusal `code` of `parameter` on the session (for 0 and a
// handle that names no session: on the calling thread) with
// Ivi_ParamPositionError(position) as secondary error and `words` as
// elaboration, which name the parameter: its name follows them in
// parentheses unless they say it already ("Null address for Reading" names
// "reading"). A record already there stays first. Returns `code`.
ViStatus recordParameterRefusal(ViSession session, ViStatus code, tParameter parameter, const char* words) noexcept;

// 0 for VI_TRUE or VI_FALSE; any other `value` is refused for `parameter`
// with 0xBFFA0010 (recordParameterRefusal).
ViStatus checkBoolean(ViSession session, ViBoolean value, tParameter parameter, const char* words) noexcept;

// Whether `words` name the parameter `name`: its letters and digits, case
// aside, are those of whole words of theirs in a row ("Null address for
// Reading Array" names "readingArray", "RTD Custom Coefficients" not "c").
bool wordsName(const char* words, const char* name) noexcept;

}  // namespace qxdmmPAL
