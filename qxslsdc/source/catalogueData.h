#pragma once
// The catalogue's constant data, generated at compile time from the class
// table and the attribute rules (catalogue.cpp).

#include <array>
#include <cstddef>

#include "qxslsdc/catalogue.h"

namespace qxslsdc {

// In GUID order.
extern const std::array<const tCatalogueClass*, kCatalogueClassCount> gClassTable;
// Sorted by ID.
extern const std::array<tCatalogueAttribute, 2> gFileAttributes;

}  // namespace qxslsdc
