# The folders of the libraries' sources, stand-ins included, that the tree
# checks read (CheckCloseOnExec.cmake, CheckForkLocks.cmake,
# CheckForkUnsafeCalls.cmake), and their sources.
set(QX_LIBRARY_FOLDERS runtime platform common neutral dmmcaps qxsld qxslgen qxdmmPAL qxdmmPAL_aux qxslid qxsldd
  qxslsdc qxsidl)

# The sources of those folders below `root`, in `out`.
function(qx_library_sources root out)
  set(all "")
  foreach(top IN LISTS QX_LIBRARY_FOLDERS)
    file(GLOB_RECURSE sources LIST_DIRECTORIES false
      ${root}/${top}/*.h ${root}/${top}/*.hpp ${root}/${top}/*.c ${root}/${top}/*.cc ${root}/${top}/*.cpp
      ${root}/${top}/*.inc ${root}/${top}/*.inl)
    list(APPEND all ${sources})
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

# The code lines of the file `path` (a source below `root`) that match
# `pattern` and do not say how forks treat them, in `out` as
# "<path from root>:<line>: <line>": a comment that holds "Forks:" on the
# line itself or in the comment lines right above it says so.
function(qx_lines_without_fork_word root path pattern out)
  set(found "")
  file(READ ${path} text)
  if(text MATCHES "${pattern}")
    file(RELATIVE_PATH name ${root} ${path})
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
      if(line MATCHES "${pattern}" AND NOT said AND NOT line MATCHES "Forks:")
        string(REPLACE "[" "(" shown "${line}")
        string(REPLACE "]" ")" shown "${shown}")
        string(REPLACE ";" "" shown "${shown}")
        string(STRIP "${shown}" shown)
        list(APPEND found "${name}:${number}: ${shown}")
      endif()
      set(said FALSE)
    endforeach()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Fails the script with `heading` and every code line of the libraries'
# sources below `root` that matches `pattern` without saying how forks treat
# it (qx_lines_without_fork_word), but in the sources `skipped` (paths from
# `root`); prints `done` when there is none.
function(qx_require_fork_word root pattern skipped heading done)
  set(failures "")
  qx_library_sources(${root} sources)
  list(LENGTH sources files)
  if(files EQUAL 0)
    message(FATAL_ERROR "no sources under ${root}")
  endif()
  foreach(path IN LISTS sources)
    file(RELATIVE_PATH name ${root} ${path})
    if(NOT name IN_LIST skipped)
      qx_lines_without_fork_word(${root} ${path} "${pattern}" found)
      list(APPEND failures ${found})
    endif()
  endforeach()
  if(failures)
    list(JOIN failures "\n  " shown)
    message(FATAL_ERROR "${heading}:\n  ${shown}")
  endif()
  message(STATUS "${files} files: ${done}")
endfunction()
