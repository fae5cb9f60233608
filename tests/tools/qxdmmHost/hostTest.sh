#!/usr/bin/env bash
# Runs the host program as scripts/demo does (scripts/lib/hostEnvironment.sh:
# a fresh shared-state directory, the project's catalogue, placeholder
# firmware, a UTF-8 locale when none is named) and checks its exit status and
# output. Every case but "locale" pins the locale, so the output's numbers do
# not depend on the caller's.
# usage: hostTest.sh <program> <checkout> <build dir> <V31x library> <case>
set -uo pipefail
program=$1 checkout=$2 build=$3 library=$4 case=$5
source "$checkout/scripts/lib/hostEnvironment.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=0
# One run in surroundings of its own; `firmware` below them is the data root's.
run() {
  runs=$((runs + 1))
  local dir="$work/$runs"
  mkdir "$dir"
  (host_environment "$dir" "$checkout" "$build" && ${prepare:-true} "$dir" && exec "$program" "$@") \
    >"$work/out" 2>"$work/err"
}
out() { cat "$work/out"; }
err() { cat "$work/err"; }
fail() { echo "FAIL: $*"; echo "-- stdout"; out; echo "-- stderr"; err; exit 1; }
# A run that fails with `code` and prints `text`, and no missing description.
expect_failure() { # code text args...
  local code=$1 text=$2; shift 2
  run "$@"; local status=$?
  [ "$status" -eq 1 ] || fail "$*: exit $status"
  err | grep -q "failed: $code" || fail "$*: not $code"
  err | grep -qF "$text" || fail "$*: no text \"$text\""
  ! err | grep -q "Error description not found" || fail "$*: a code without text"
}
expect_measurement() { # model args...
  local model=$1; shift
  run "$@"; local status=$?
  [ "$status" -eq 0 ] || fail "$*: exit $status"
  out | grep -q "^Model: $model$" || fail "$*: no model $model"
  out | grep -Eq "^Reading: [-0-9.e+]+ V$" || fail "$*: no reading"
  out | grep -Eq "^Multi-point \(5\):( [-0-9.e+]+){5} V$" || fail "$*: no multi-point values"
}
# A reading and the multi-point values of `function` on `model`, in `unit`.
expect_unit() { # model function range unit
  run --options "Simulate=1,DriverSetup=Model:$1;BoardType:PXI" --function "$2" --range "$3"; local status=$?
  [ "$status" -eq 0 ] || fail "$1 function $2: exit $status"
  out | grep -Eq "^Reading: [-0-9.e+]+ $4\$" || fail "$1 function $2: no reading in $4"
  out | grep -Eq "^Multi-point \(5\):( [-0-9.e+]+){5} $4\$" || fail "$1 function $2: no multi-point values in $4"
}
remove_acquisition_program() { rm "$1/data/qx-dmm/sharcFiles/qxV31A/PXIV31Aacq_code.cfg"; }

[ "$case" = locale ] || export LC_ALL=C.UTF-8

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
  expect_failure 0xBFFA4002 "no supported product" --options "Simulate=1,DriverSetup=Model:V99Z"
  ;;
unknownDevice)
  expect_failure 0xBFFA4000 "not found in the system configuration" --options "" --resource Nowhere
  ;;
measurement)
  nm -D --defined-only "$library" | grep -qw getFunctionPtrs || fail "libqxdmm20 exports no getFunctionPtrs"
  expect_measurement "QX PXI-V31A"
  ;;
errorTexts)
  # Each code, its secondary and its elaboration have words.
  expect_failure 0xBFFA0010 "A value is not valid" --range 1e9
  expect_failure 0xBFFA004B "names an unknown option" --options "Simulate=1,Foo=1"
  expect_failure 0xBFFA004C "has a value that is not valid" --options "Simulate=1,DriverSetup=Model:V31A;Foo:1"
  # A refused driver setup names the tag or value it refused.
  expect_failure 0xBFFA004C "Invalid DriverSetup tag: Foo" --options "Simulate=1,DriverSetup=Model:V31A;Foo:1"
  expect_failure 0xBFFA004C "AutoCloseBehavior: Sometimes" \
    --options "Simulate=1,DriverSetup=Model:V31A;AutoCloseBehavior:Sometimes"
  # The code's text is said once, and a term written as a sentence keeps no
  # full stop before the value, in every language of the session.
  expect_failure 0xBFFA004C "DriverSetup value is not an integer: abc" \
    --options "Simulate=1,DriverSetup=Model:V31A;Priority:abc"
  [ "$(err | grep -c "has a value that is not valid")" -eq 1 ] || fail "Priority:abc: the code's text not said once"
  ! err | grep -qF ".:" || fail "Priority:abc: a full stop before the value"
  expect_failure 0xBFFA004C "La valeur de DriverSetup n'est pas un entier: abc" \
    --options "Simulate=1,DriverSetup=Language:fr;Priority:abc"
  expect_failure 0xBFFA004C "DriverSetup-Wert ist keine ganze Zahl: abc" \
    --options "Simulate=1,DriverSetup=Language:de;Priority:abc"
  expect_failure 0xBFFA004C ": Korean" --options "Simulate=1,DriverSetup=Language:ko"
  [ "$(err | grep -c "has a value that is not valid")" -eq 1 ] || fail "Language:ko: the code's text not said once"
  # The device temperature has no range of its own: a range given with it is kept, not refused.
  run --function 1050 || fail "--function 1050: exit $?"
  out | grep -q "^Reading: " || fail "--function 1050: no reading"
  ;;
locale)
  # Without a locale in the environment the program runs under C.UTF-8.
  unset LC_ALL LC_CTYPE LANG
  expect_measurement "QX PXI-V31A" --resource "Gerät-ü"
  # Under the C locale the name cannot be converted: refused at its position,
  # and the text says why (it is UTF-8, which a UTF-8 locale reads).
  LC_ALL=C expect_failure 0xBFFA0010 "run the program under a UTF-8 locale" --resource "Gerät-ü"
  # A Turkish locale, whose "I" lowers to a dotless "i", changes no option
  # name (scripts/test makes the locale; without it the run fails).
  LC_ALL=tr_TR.UTF-8 run --options "SIMULATE=1,DriverSetup=Model:V31A"; status=$?
  [ "$status" -eq 0 ] || fail "tr_TR.UTF-8: exit $status"
  out | grep -q "^Model: QX PXI-V31A$" || fail "tr_TR.UTF-8: no model"
  LC_ALL=tr_TR.UTF-8 run --device Dev1:11712 --options "SIMULATE=1"; status=$?
  [ "$status" -eq 0 ] || fail "tr_TR.UTF-8 --device: exit $status"
  out | grep -q "^Model: QX PCI-V31A$" || fail "tr_TR.UTF-8 --device: no model"
  ;;
device)
  # A device of the system configuration opens simulated, as its product.
  expect_measurement "QX PCI-V31A" --device Dev1:11712 --options "Simulate=1"
  # Without simulation nothing stands behind it: refused with the reason.
  run --device Dev1:11712 --options ""; status=$?
  [ "$status" -eq 2 ] || fail "exit $status"
  err | grep -q -- "--device needs Simulate=1" || fail "no reason"
  ;;
v22a)
  # The same measurement on the other family.
  expect_measurement "QX PXI-V22A" --options "Simulate=1,DriverSetup=Model:V22A;BoardType:PXI"
  ;;
units)
  # Every function a model measures, each reading with its unit.
  while read -r model function range unit; do
    expect_unit "$model" "$function" "$range" "$unit"
  done <<'ROWS'
V31A 1 10 V
V31A 2 10 V
V31A 3 0.1 A
V31A 4 0.1 A
V31A 5 1000 Ohm
V31A 101 1000 Ohm
V31A 104 1000 Hz
V31A 105 0.001 s
V31A 108 1 deg C
V31A 1001 10 V
V31A 1050 1 deg C
V31C 1005 1e-6 F
V31C 1006 1e-3 H
V22A 102 10 V
V22A 1002 10 V
ROWS
  ;;
reset)
  # A reset loads the acquisition program from the data root.
  expect_measurement "QX PXI-V31A" --reset
  prepare=remove_acquisition_program expect_failure 0xBFFA4006 "A firmware file is missing" --reset
  ;;
*)
  echo "unknown case $case"; exit 2 ;;
esac
echo "PASS $case"
