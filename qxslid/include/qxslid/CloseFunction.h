#pragma once
// The function the session table calls to close a registered session: it
// takes the session handle as an unsigned long and returns the close's
// status. The library that owns the table installs it (qxslid/AutoClose.h).

namespace qxslid {

using tCloseFunction = long (*)(unsigned long session);

}  // namespace qxslid
