// Option strings and resource names from outside: the first byte picks the
// split point, the rest is resource name and option string.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "qxivi/engine.h"

// Feeds one option string to the resource name lookup and to a new driver session, and traps when
// status, outputs and handle disagree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The modulus is the length plus one, so either part may be empty: with 4 bytes left, a first
  // byte of 9 gives 9 % 5 = 4, all name.
  size_t split = input.empty() ? 0 : data[0] % (input.size() + 1);
  std::string name = input.substr(0, split);
  std::string options = input.substr(split);

  ViChar newName[256];
  ViChar newOptions[256];
  ViBoolean logical = VI_TRUE;
  ViStatus status = Ivi_GetInfoFromResourceName(name.c_str(), options.c_str(), newName, newOptions, &logical);
  if (status == VI_SUCCESS && (std::strcmp(newName, name.c_str()) != 0 || logical != VI_FALSE)) __builtin_trap();

  ViSession vi = 0;
  status = Ivi_SpecificDriverNew("qxDMM", options.c_str(), &vi);
  if ((status == VI_SUCCESS) != (vi != 0)) __builtin_trap();
  if (vi != 0) {
    ViInt32 needed = Ivi_GetAttributeViString(vi, "", IVI_ATTR_DRIVER_SETUP, 0, 0, nullptr);
    // An upper bound only, since a NUL among the options ends the text early.
    if (needed <= 0 || static_cast<size_t>(needed) > options.size() + 1) __builtin_trap();
    if (Ivi_Dispose(vi) != VI_SUCCESS) __builtin_trap();
  }
  return 0;
}
