#pragma once

// Classes and functions other libraries may call; everything else in the
// library stays hidden. The export list (qxsldu.map) narrows it further.
#define QXSLD_API __attribute__((visibility("default")))
