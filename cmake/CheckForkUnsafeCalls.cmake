# Checks that the libraries (stand-ins included) make the C library calls
# whose internal lock a fork does not renew (time-zone conversions, named
# semaphores, the environment, locales, the shared random state) only
# through qxrt/cLibraryCalls.h, under a lock that every fork holds, or say
# at the call, in a "Forks:" comment on its line or right above it, why no
# fork can meet that lock held. UTC conversions go through
# qxneutral/utcCalendar.h, which takes no lock.
#
# The code is read without its comments and literals (LibraryFolders.cmake).
# A line can show a call only where the function is named: every mention of
# such a function's name is a direct call (a pointer to it, a using-
# declaration or a name in parentheses is refused, since where it is called
# through them cannot be seen). In runtime/sync/cLibraryCalls.cpp every call
# is made in a function given to the lock's helper, underForkHeldLock.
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
# A name of the C library's, not a member's.
set(mention "(^|[^A-Za-z0-9_.>])(${calls})([^A-Za-z0-9_]|$)")
set(direct_call "(^|[^A-Za-z0-9_.>])(${calls})[ \t]*\\(")
# The one unit that makes them under the fork-held lock.
set(locked_unit runtime/sync/cLibraryCalls.cpp)

# The number of `pattern`'s matches in `text`, in `out`.
function(qx_count_matches pattern text out)
  string(REGEX MATCHALL "${pattern}" matches "${text}")
  list(LENGTH matches count)
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# The helper's depth (`helper_depth`, the parentheses its call has open at the
# end of the line) is kept from line to line in the caller.
function(qx_judge_call_line)
  set(verdict "" PARENT_SCOPE)
  if(code MATCHES "^[ \t]*#[ \t]*include")
    return()
  endif()
  set(outside "${code}")
  set(inside "")
  if("${name}" STREQUAL "${locked_unit}")
    if(helper_depth GREATER 0)
      set(inside "${code}")
      set(outside "")
    elseif(code MATCHES "^(.*)(underForkHeldLock[ \t]*\\([ \t]*\\[.*)$")
      set(outside "${CMAKE_MATCH_1}")
      set(inside "${CMAKE_MATCH_2}")
    endif()
    qx_count_matches("\\(" "${inside}" opened)
    qx_count_matches("\\)" "${inside}" closed)
    math(EXPR depth "${helper_depth} + ${opened} - ${closed}")
    if(depth LESS 0)
      set(depth 0)
    endif()
    set(helper_depth ${depth} PARENT_SCOPE)
  endif()
  foreach(part outside inside)
    qx_count_matches("${mention}" "${${part}}" mentions)
    qx_count_matches("${direct_call}" "${${part}}" calls_made)
    if(calls_made LESS mentions)
      set(verdict "a name of such a call that is not a direct call (a pointer, an alias or a name in parentheses)"
        PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(NOT outside MATCHES "${mention}")
    return()
  endif()
  if("${name}" STREQUAL "${locked_unit}")
    set(verdict "a call outside underForkHeldLock" PARENT_SCOPE)
  elseif(NOT said)
    set(verdict "a call outside qxrt/cLibraryCalls.h that does not say why forks cannot meet its lock held" PARENT_SCOPE)
  endif()
endfunction()

set(helper_depth 0)
qx_require_sound_lines(${ROOT} "${mention}" qx_judge_call_line
  "C library calls whose own lock a fork does not renew, made outside qxrt/cLibraryCalls.h (a \"Forks:\" comment says why one is safe), or that this check cannot judge"
  "the C library calls whose lock a fork does not renew go through qxrt/cLibraryCalls.h")
