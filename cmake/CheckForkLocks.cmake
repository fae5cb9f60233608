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

qx_require_fork_word(${ROOT} "${declaration}" ""
  "plain locks that do not say how forks treat them (a \"Forks:\" comment)"
  "every plain lock says how forks treat it")
