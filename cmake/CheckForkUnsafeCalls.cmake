# Checks that the libraries (stand-ins included) make the C library calls
# whose internal lock a fork does not renew (time-zone conversions, named
# semaphores, the environment, locales, the shared random state) only
# through qxrt/cLibraryCalls.h, under a lock that every fork holds, or say
# at the call, in a "Forks:" comment on its line or right above it, why no
# fork can meet that lock held. UTC conversions go through
# qxneutral/utcCalendar.h, which takes no lock.
# cmake -DROOT=<checkout> -P CheckForkUnsafeCalls.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<checkout> -P CheckForkUnsafeCalls.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/LibraryFolders.cmake)

set(calls
  "localtime|localtime_r|gmtime|gmtime_r|mktime|timegm|timelocal|tzset|strftime|ctime|ctime_r|asctime|asctime_r"
  "sem_open|sem_close"
  "setenv|unsetenv|putenv|clearenv"
  "setlocale|newlocale|duplocale|freelocale"
  "rand|random|srand|srandom")
list(JOIN calls "|" calls)
set(call "(^|[^A-Za-z0-9_.>])(${calls})[ \t]*\\(")
# The one unit that makes them under the fork-held lock.
qx_require_fork_word(${ROOT} "${call}" runtime/sync/cLibraryCalls.cpp
  "C library calls whose own lock a fork does not renew, made outside qxrt/cLibraryCalls.h (a \"Forks:\" comment says why one is safe)"
  "the C library calls whose lock a fork does not renew go through qxrt/cLibraryCalls.h")
