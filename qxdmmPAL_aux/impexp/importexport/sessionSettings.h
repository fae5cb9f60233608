#pragma once
// What a restore point keeps beside the attributes a document carries: the
// session's settings as the engine holds them, so that a refused import or
// revert puts back also what no document carries (a terminal text set
// directly, an operation mode a configuration set without marking it, the
// marks themselves) and what the reset before an import resets.

#include <boost/noncopyable.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "impexp/importexport/types.h"
#include "mwivi/iviwrapper/IviWrapperInterface.h"

namespace impexp {

class SessionSettings : private boost::noncopyable {
 public:
  // Reads, in the session's order, the value and the user mark of every
  // attribute the engine lets be read and written, but pointers, the error
  // information (which the failure being undone records) and attributes
  // with a read callback: such a value is made from others, which are kept,
  // or taken from the device or a queue, where a read may consume it.
  // Everything writing back needs is allocated here.
  explicit SessionSettings(mwivi::IviWrapperInterface* wrapper) : _wrapper(wrapper) { readAll(); }

  // After the document's writes: every setting that reads otherwise is
  // written back, pass by pass, until none does, since a write's callback
  // may change another. A refused write, or settings that do not come to
  // rest, raise.
  void settle();

 private:
  struct Setting {
    int32_t id;
    AttributeValue value;
    bool setByUser;
  };

  void readAll();
  // Whether the setting reads otherwise now, its value or its mark.
  bool differs(const Setting& setting);
  // Writes the setting back with its mark; a refusal raises.
  void writeBack(const Setting& setting);

  mwivi::IviWrapperInterface* _wrapper;
  std::vector<Setting> _settings;
  // A text read back for comparison, one character longer than the longest
  // text kept.
  std::vector<char> _text;
};

}  // namespace impexp
