#pragma once
// Object streams of the broker: the data streams through which
// iExternalizable objects write and read themselves. An object writes its
// parts one after another, nested objects (identities, identifiers) through
// their own writeExternal.

#include "qxorb/export.h"
#include "qxorb/iDataReader.h"
#include "qxorb/iDataWriter.h"

namespace nQXORB100 {

class QXORB_API iObjectWriter : public iDataWriter {
 public:
  ~iObjectWriter() override;
};

class QXORB_API iObjectReader : public iDataReader {
 public:
  ~iObjectReader() override;
};

}  // namespace nQXORB100
