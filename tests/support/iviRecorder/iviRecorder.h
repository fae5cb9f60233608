#pragma once
// Engine callbacks that record what the IVI engine asked of them, in order,
// and answer as the test scripted them per attribute; for the engine's own
// tests and for the programs that run the auxiliary library on it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qxivi/engine.h"

namespace ivitest {

constexpr ViAttr kInt = 1200001;
constexpr ViAttr kReal = 1200002;
constexpr ViAttr kText = 1200003;
constexpr ViAttr kFlag = 1200004;
constexpr ViAttr kOther = 1200005;

// What the recording callbacks answer for one attribute.
struct Script {
  ViStatus check = 0;
  ViStatus coerce = 0;
  ViStatus write = 0;
  ViStatus read = 0;
  std::function<double(double)> coerceTo;  // numeric coercion; none keeps the value
  std::function<double()> readValue;       // value a read callback returns; none leaves the pre-filled one
  std::string readText;                    // text a string read callback hands back, when not empty
  std::function<void(ViSession)> duringWrite;
};

// Process-wide, because the engine calls plain C functions.
struct Recorder {
  std::vector<std::string> events;
  std::map<ViAttr, Script> scripts;
  static Recorder& get();
  void clear() {
    events.clear();
    scripts.clear();
  }
};

std::string number(double v);

// Recording callbacks of every shape the tests use.
ViStatus recordCheckInt32(ViSession, ViConstString, ViAttr, ViInt32);
ViStatus recordCoerceInt32(ViSession, ViConstString, ViAttr, ViInt32, ViInt32*);
ViStatus recordWriteInt32(ViSession, ViSession, ViConstString, ViAttr, ViInt32);
ViStatus recordWriteReal64(ViSession, ViSession, ViConstString, ViAttr, ViReal64);
ViStatus recordReadReal64(ViSession, ViSession, ViConstString, ViAttr, ViReal64*);
ViStatus recordWriteString(ViSession, ViSession, ViConstString, ViAttr, ViConstString);
ViStatus recordReadString(ViSession, ViSession, ViConstString, ViAttr, ViConstString);
ViStatus recordCoerceString(ViSession, ViConstString, ViAttr, ViConstString);

}  // namespace ivitest
