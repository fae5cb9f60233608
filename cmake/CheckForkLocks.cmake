# Checks that every plain lock the libraries (stand-ins included) make says,
# where it is made, how forks treat it: a comment that holds "Forks:" on its
# line or in the comment lines right above it, which tells why no fork needs
# to hold it or through which record every fork does (qxpalu/fork.h,
# qxneutral/forkList.h). A process-wide lock is a tPalForkMutex, which every
# fork holds by its construction and needs no word; a new plain one is found
# here before a fork finds it held.
#
# The code is read without its comments and literals (LibraryFolders.cmake).
# Every mention of a lock type makes a lock (a declaration, a member, an
# alias, a container, a `new`) but for the forms that make none: a reference
# or a pointer, a lock guard's argument, the type's own class, constructors
# and members, a placement new into a lock declared elsewhere, and sizeof,
# alignof, decltype and type traits. An alias says how forks treat the locks
# made through it. What a line cannot show is refused: a declaration of
# several locks (one word for two locks), a lock's type without its name on
# the line, and a using-directive of std (which hides the type's name).
# cmake -DROOT=<checkout> -P CheckForkLocks.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<checkout> -P CheckForkLocks.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/LibraryFolders.cmake)

# Two groups each.
set(lock_type
  "(std::(recursive_|shared_|timed_|recursive_timed_|shared_timed_)?mutex|pthread_mutex_t|pthread_rwlock_t|pthread_spinlock_t|CqxCS|tRecursiveSyncLock)")
set(before "(^|[^A-Za-z0-9_])")
set(after "([^A-Za-z0-9_]|$)")

function(qx_judge_lock_line)
  set(verdict "" PARENT_SCOPE)
  if(code MATCHES "^[ \t]*#[ \t]*include")
    return()
  endif()
  if(code MATCHES "${before}using[ \t]+namespace[ \t]+(::[ \t]*)?std[ \t]*;")
    set(verdict "a using-directive of std, which hides lock types from this check" PARENT_SCOPE)
    return()
  endif()
  set(line "${code}")
  # The forms that make no lock.
  string(REGEX REPLACE "${before}${lock_type}[ \t]*(&|\\*)" "\\1@ref@" line "${line}")
  string(REGEX REPLACE "${before}${lock_type}[ \t]*::" "\\1@qualified@::" line "${line}")
  string(REGEX REPLACE "@qualified@::[ \t]*~?[ \t]*${lock_type}[ \t]*\\(" "@qualified@::@constructor@(" line "${line}")
  string(REGEX REPLACE "(lock_guard|unique_lock|scoped_lock|shared_lock)[ \t]*<[ \t]*${lock_type}[ \t]*>" "\\1<@guarded@>"
    line "${line}")
  string(REGEX REPLACE "${before}(class|struct)[ \t]+${lock_type}${after}" "\\1\\2 @class@\\5" line "${line}")
  string(REGEX REPLACE "~[ \t]*${lock_type}" "~@destructor@" line "${line}")
  string(REGEX REPLACE "^([ \t]*((explicit|constexpr|inline)[ \t]+)*)${lock_type}[ \t]*\\(" "\\1@constructor@(" line
    "${line}")
  string(REGEX REPLACE "${before}new[ \t]*\\([^()]*\\)[ \t]*${lock_type}" "\\1new (@placed@) @placed@" line "${line}")
  string(REGEX REPLACE "${before}(sizeof|alignof|decltype)[ \t]*\\([ \t]*${lock_type}[ \t]*\\)" "\\1\\2(@type@)" line
    "${line}")
  string(REGEX REPLACE "${before}(is_[a-z_]+)[ \t]*<[ \t]*${lock_type}[ \t]*>" "\\1\\2<@type@>" line "${line}")
  if(NOT line MATCHES "${before}${lock_type}${after}")
    return()
  endif()
  # Each lock made on the line: a declaration names one lock and ends on it.
  set(rest "${line}")
  while(rest MATCHES "${before}${lock_type}(.*)$")
    set(rest "${CMAKE_MATCH_4}")
    if(rest MATCHES "^[ \t]*$")
      set(verdict "a lock type whose name is not on its line" PARENT_SCOPE)
      return()
    endif()
    if(rest MATCHES "^[ \t]+[A-Za-z_][A-Za-z0-9_]*(.*)$")
      set(declarator "${CMAKE_MATCH_1}")
      foreach(pass RANGE 2)
        string(REGEX REPLACE "\\{[^{}]*\\}" "" declarator "${declarator}")
        string(REGEX REPLACE "\\([^()]*\\)" "" declarator "${declarator}")
        string(REGEX REPLACE "\\[[^]]*\\]" "" declarator "${declarator}")
      endforeach()
      if(declarator MATCHES "^[ \t]*(=[^,;]*)?,")
        set(verdict "several locks in one declaration (declare each with its own word)" PARENT_SCOPE)
        return()
      endif()
      if(declarator MATCHES "^[ \t]*(=[^;]*)?$")
        set(verdict "a lock declaration that does not end on its line" PARENT_SCOPE)
        return()
      endif()
    endif()
  endwhile()
  if(NOT said)
    set(verdict "a lock that does not say how forks treat it (a \"Forks:\" comment)" PARENT_SCOPE)
  endif()
endfunction()

qx_require_sound_lines(${ROOT} "${before}${lock_type}${after}|using[ \t]+namespace" qx_judge_lock_line
  "plain locks that do not say how forks treat them, or that this check cannot judge"
  "every plain lock says how forks treat it")
