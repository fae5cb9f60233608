# Checks that every plain lock the libraries (stand-ins included) declare
# says, at its declaration, how forks treat it: a comment that holds
# "Forks:" on its line or in the comment lines right above it, which tells
# why no fork needs to hold it or through which record every fork does
# (qxpalu/fork.h, qxneutral/forkList.h). A process-wide lock is a
# tPalForkMutex, which every fork holds by its construction and needs no
# word; a new plain one is found here before a fork finds it held.
# cmake -DROOT=<checkout> -P CheckForkLocks.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<checkout> -P CheckForkLocks.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/LibraryFolders.cmake)

# A declaration of a lock object (not a reference, a pointer or a type).
set(lock_types
  "std::(recursive_|shared_|timed_|recursive_timed_|shared_timed_)?mutex|pthread_mutex_t|pthread_rwlock_t|pthread_spinlock_t|Kodrel::CqxCS|tRecursiveSyncLock")
set(declaration "(${lock_types})[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*(;|{|=|\\[)")

set(failures "")
set(files 0)
qx_library_sources(${ROOT} sources)
foreach(path IN LISTS sources)
  math(EXPR files "${files} + 1")
  file(READ ${path} text)
  if(NOT text MATCHES "${lock_types}")
    continue()
  endif()
  file(RELATIVE_PATH name ${ROOT} ${path})
  # Square brackets would group list elements.
  string(REPLACE "[" "<lb>" text "${text}")
  string(REPLACE "]" "<rb>" text "${text}")
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(said FALSE)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REPLACE "<semicolon>" ";" line "${line}")
    string(REPLACE "<lb>" "[" line "${line}")
    string(REPLACE "<rb>" "]" line "${line}")
    if(line MATCHES "^[ \t]*//")
      if(line MATCHES "Forks:")
        set(said TRUE)
      endif()
      continue()
    endif()
    string(REPLACE "[" "(" shown "${line}")
    string(REPLACE "]" ")" shown "${shown}")
    string(REPLACE ";" "" shown "${shown}")
    if(line MATCHES "${declaration}" AND NOT said AND NOT line MATCHES "Forks:")
      string(STRIP "${shown}" shown)
      list(APPEND failures "${name}:${number}: ${shown}")
    endif()
    set(said FALSE)
  endforeach()
endforeach()

if(files EQUAL 0)
  message(FATAL_ERROR "no sources under ${ROOT}")
endif()
if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "plain locks that do not say how forks treat them (a \"Forks:\" comment):\n  ${shown}")
endif()
message(STATUS "${files} files: every plain lock says how forks treat it")
