#pragma once
// The component this copy of the runtime names in its statuses. Each library
// that carries the runtime defines it in one generated unit; it is hidden, so
// copies in different libraries never interpose.

namespace qxrt {

extern const char kComponent[] __attribute__((visibility("hidden")));

}  // namespace qxrt
