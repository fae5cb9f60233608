#!/usr/bin/env bash
# Runs the host program as scripts/demo does (a fresh 0700 shared-state
# directory, the project's catalogue) and checks its exit status and output.
# usage: hostTest.sh <program> <share dir> <V31x library> <case>
set -uo pipefail
program=$1 share=$2 library=$3 case=$4

state=$(mktemp -d)
chmod 0700 "$state"
trap 'rm -rf "$state"' EXIT
run() { QXDMM_SHARED_STATE_DIR="$state" QXDMM_SHARE_DIR="$share" "$program" "$@" >"$state.out" 2>"$state.err"; }
out() { cat "$state.out"; }
err() { cat "$state.err"; }
fail() { echo "FAIL: $*"; echo "-- stdout"; out; echo "-- stderr"; err; rm -f "$state.out" "$state.err"; exit 1; }
trap 'rm -rf "$state" "$state.out" "$state.err"' EXIT

case $case in
help)
  run --help; status=$?
  [ "$status" -eq 0 ] || fail "exit $status"
  out | grep -q -- "--options TEXT" || fail "no usage text"
  ;;
badArgument)
  run --points 0; status=$?
  [ "$status" -eq 2 ] || fail "exit $status"
  err | grep -q "bad value for --points" || fail "no message"
  ;;
unknownModel)
  run --options "Simulate=1,DriverSetup=Model:V99Z"; status=$?
  [ "$status" -eq 1 ] || fail "exit $status"
  err | grep -q "qxdmmPAL_InitWithOptions failed: 0xBFFA4002" || fail "no status"
  err | grep -q "no supported product" || fail "no text"
  ;;
unknownDevice)
  run --options "" --resource Nowhere; status=$?
  [ "$status" -eq 1 ] || fail "exit $status"
  err | grep -q "failed: 0xBFFA4000" || fail "no status"
  ;;
measurement)
  nm -D --defined-only "$library" | grep -qw getFunctionPtrs || fail "libqxdmm20 exports no getFunctionPtrs"
  run; status=$?
  [ "$status" -eq 0 ] || fail "exit $status"
  out | grep -q "^Model: QX PXI-V31A$" || fail "no model"
  out | grep -Eq "^Reading: [-0-9.e+]+ V$" || fail "no reading"
  out | grep -Eq "^Multi-point \(5\):( [-0-9.e+]+){5} V$" || fail "no multi-point values"
  ;;
*)
  echo "unknown case $case"; exit 2 ;;
esac
echo "PASS $case"
