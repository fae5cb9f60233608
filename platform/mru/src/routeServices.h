#pragma once
// Shared by the route services' units.

namespace qxmru {

// Forgets the specifiers' and the facade's recordings, scripts and failures.
void resetRouteServices();

}  // namespace qxmru
