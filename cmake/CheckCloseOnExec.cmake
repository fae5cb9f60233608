# Checks that the libraries (stand-ins included) open every file
# close-on-exec, so that a program the host starts from another thread
# inherits no descriptor of ours. The tests catch the descriptors open; this
# check finds a new call that a test does not reach yet.
# cmake -DROOT=<checkout> -P CheckCloseOnExec.cmake
#
# - fopen, freopen and popen name their mode as a literal that holds "e";
# - a statement that names an access mode (O_RDONLY, O_WRONLY, O_RDWR,
#   O_PATH) names O_CLOEXEC;
# - calls that make a descriptor name their close-on-exec flag, and those
#   that cannot take one, and the standard file streams, are not used;
# - the translator's scripts open no file through the interpreter, whose
#   io library and loaders open without close-on-exec.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<checkout> -P CheckCloseOnExec.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/LibraryFolders.cmake)

# Calls that make a descriptor, with the flag each must name.
set(flagged
  "pipe2|O_CLOEXEC" "dup3|O_CLOEXEC" "mkostemps?|O_CLOEXEC" "socket|SOCK_CLOEXEC" "socketpair|SOCK_CLOEXEC"
  "accept4|SOCK_CLOEXEC" "memfd_create|MFD_CLOEXEC" "eventfd|EFD_CLOEXEC" "epoll_create1|EPOLL_CLOEXEC"
  "inotify_init1|IN_CLOEXEC" "timerfd_create|TFD_CLOEXEC" "signalfd|SFD_CLOEXEC")
# Calls and types that cannot open close-on-exec.
set(refused_calls pipe dup dup2 creat mkstemps? tmpfile epoll_create inotify_init)
set(refused_types "std::(basic_|w)?(i|o)?fstream" "std::(basic_|w)?filebuf")

set(boundary "(^|[^A-Za-z0-9_.>])")

# A match as a failure shows it: its first line, from the name on.
function(shown text out)
  string(REGEX REPLACE "^[^A-Za-z_]+" "" text "${text}")
  string(REGEX REPLACE "\n.*" "" text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Every match of `pattern` in `text` (a statement or a call) must name
# `flag`; one that does not is added to `failures`.
function(require_flag name text pattern flag)
  string(REGEX MATCHALL "${pattern}" matches "${text}")
  foreach(match IN LISTS matches)
    if(NOT match MATCHES "${flag}")
      shown("${match}" match)
      list(APPEND failures "${name}: ${match} (no ${flag})")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(failures "")
set(files 0)
qx_library_sources(${ROOT} sources)
foreach(path IN LISTS sources)
  math(EXPR files "${files} + 1")
  file(RELATIVE_PATH name ${ROOT} ${path})
  file(READ ${path} text)
  # Most files name nothing that opens.
  if(NOT text MATCHES "open|O_[RW]|O_PATH|pipe|dup|socket|accept4|memfd|eventfd|epoll|inotify|timerfd|signalfd|mko?stemp|creat|tmpfile|F_DUPFD|fstream|filebuf")
    continue()
  endif()
  # Without line comments; square brackets would group list elements.
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")

  # Each match runs from the call to the end of its statement.
  set(calls "")
  if(text MATCHES "popen|fopen")
    string(REGEX MATCHALL "${boundary}(fopen|freopen|popen)[ \t\n]*\\([^;]*" calls "${text}")
  endif()
  foreach(call IN LISTS calls)
    if(NOT call MATCHES ",[ \t\n]*\"([^\"]*)\"" OR NOT CMAKE_MATCH_1 MATCHES "e")
      shown("${call}" call)
      list(APPEND failures "${name}: ${call} (mode without \"e\")")
    endif()
  endforeach()

  if(text MATCHES "O_(RDONLY|WRONLY|RDWR|PATH)")
    require_flag(${name} "${text}" "[^;{}]*${boundary}O_(RDONLY|WRONLY|RDWR|PATH)[^;{}]*" O_CLOEXEC)
  endif()

  foreach(entry IN LISTS flagged)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 function)
    list(GET parts 1 flag)
    if(text MATCHES "${function}")
      require_flag(${name} "${text}" "${boundary}${function}[ \t\n]*\\([^;]*" ${flag})
    endif()
  endforeach()
  set(calls "")
  if(text MATCHES "F_DUPFD")
    string(REGEX MATCHALL "${boundary}fcntl[ \t\n]*\\([^;]*F_DUPFD[^_][^;]*" calls "${text}")
  endif()
  foreach(call IN LISTS calls)
    shown("${call}" call)
    list(APPEND failures "${name}: ${call} (F_DUPFD without close-on-exec)")
  endforeach()

  foreach(function IN LISTS refused_calls)
    if(text MATCHES "${function}" AND text MATCHES "${boundary}(${function})[ \t\n]*\\(")
      list(APPEND failures "${name}: ${CMAKE_MATCH_2}() (cannot open close-on-exec)")
    endif()
  endforeach()
  foreach(type IN LISTS refused_types)
    if(text MATCHES "std::" AND text MATCHES "(${type})[^A-Za-z0-9_]")
      list(APPEND failures "${name}: ${CMAKE_MATCH_1} (cannot open close-on-exec)")
    endif()
  endforeach()
endforeach()

file(GLOB scripts ${ROOT}/runtime/xlator/scripts/*.lua)
foreach(path IN LISTS scripts)
  math(EXPR files "${files} + 1")
  file(RELATIVE_PATH name ${ROOT} ${path})
  file(READ ${path} text)
  string(REGEX REPLACE "--[^\n]*" "" text "${text}")
  if(text MATCHES "(io\\.(open|lines|input|output|popen|tmpfile)|dofile|loadfile|lfs\\.)")
    list(APPEND failures "${name}: ${CMAKE_MATCH_1} (the interpreter opens without close-on-exec)")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "files opened without close-on-exec:\n  ${text}")
endif()
message(STATUS "${files} files open every file close-on-exec")
