# The folders of the libraries' sources, stand-ins included, that the tree
# checks read (CheckCloseOnExec.cmake, CheckForkLocks.cmake), and their sources.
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
