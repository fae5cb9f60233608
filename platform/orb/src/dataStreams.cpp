/*
 * Defines the destructors of the data writer and reader interfaces.
 */
#include "qxorb/iDataReader.h"
#include "qxorb/iDataWriter.h"

namespace nQXORB100 {

iDataWriter::~iDataWriter() = default;
iDataReader::~iDataReader() = default;

}  // namespace nQXORB100
