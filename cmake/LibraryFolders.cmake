# The folders of the libraries' sources, stand-ins included, that the tree
# checks read (CheckCloseOnExec.cmake, CheckForkLocks.cmake).
set(QX_LIBRARY_FOLDERS runtime platform common neutral dmmcaps qxsld qxslgen qxdmmPAL qxdmmPAL_aux qxslid qxsldd
  qxslsdc qxsidl)
