#pragma once
// The plug-in as the configuration database uses it: loaded at run time, its
// entry points looked up by name, its classes reached only through the
// dictionary's class list.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ozs/database.h"
#include "ozs/persist.h"
#include "ozs/records.h"

namespace qxsldd_test {

class tPlugin {
 public:
  // Loads the library; a failure is reported and leaves the pointers null.
  tPlugin();
  tPlugin(const tPlugin&) = delete;
  tPlugin& operator=(const tPlugin&) = delete;
  ~tPlugin();
  bool ready() const { return dictionary != nullptr; }

  void* handle = nullptr;
  tOzsGetComponentInfoCount getComponentInfoCount = nullptr;
  tOzsGetComponentInfo getComponentInfo = nullptr;
  tOzsGetAsComponent getAsComponent = nullptr;
  tOzsGetDictionary getDictionary = nullptr;
  const char* const* (*getVersionStrings)() = nullptr;
  const DataDictionary* dictionary = nullptr;

  // The class list up to its null pointer.
  std::vector<const ClassDataRecord*> classes() const;
  // A class of the list by the name its metaclass gives; fails the test
  // when there is none.
  const ClassDataRecord& classNamed(const std::string& name) const;
};

// The name a class ID is registered under ("" when none is).
std::string classNameOf(int classID);

// A new object of the class, added to the database (flag true, value 0),
// which then holds the only reference.
CNeoPersist* addObject(CNeoDatabase& database, const ClassDataRecord& cls);

// The children in `database` after `top`, as a tree in add order: the
// objects filling a KVEL object's relations nest in braces
// ("PXIBus; PXIKVEL{Comm,Comm}; CalDisp").
std::string childTree(const CNeoDatabase& database, const CNeoPersist& top);

// The same children in the order their instance GUIDs are given: each
// child's own children first.
std::vector<const CNeoPersist*> guidOrder(const CNeoDatabase& database, const CNeoPersist& top);

// Short names of the child classes in trees.
std::string shortName(const CNeoPersist& object);

}  // namespace qxsldd_test
