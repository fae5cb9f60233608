#pragma once
// An in-memory database: it numbers the objects it is given and holds one
// reference to each until it is destroyed.

#include <vector>

#include "ozs/export.h"

class CNeoPersist;

class OZSDB_API CNeoDatabase {
 public:
  CNeoDatabase() = default;
  CNeoDatabase(const CNeoDatabase&) = delete;
  CNeoDatabase& operator=(const CNeoDatabase&) = delete;
  // Drops its references, the last added first.
  ~CNeoDatabase();

  // Gives `object` the next object ID (1, 2, ...), makes this its database
  // and takes a reference. A counted framework operation: it may raise, and
  // then nothing changes.
  void add(CNeoPersist* object, bool flag, long value);

  // In add order.
  const std::vector<CNeoPersist*>& objects() const noexcept { return fObjects; }
  // Null for an unknown ID.
  CNeoPersist* find(long objectID) const noexcept;

  struct tAddition {
    long objectID;
    int classID;
    bool flag;
    long value;
  };
  const std::vector<tAddition>& additions() const noexcept { return fAdditions; }

 private:
  std::vector<CNeoPersist*> fObjects;
  std::vector<tAddition> fAdditions;
};
