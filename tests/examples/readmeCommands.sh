#!/usr/bin/env bash
# Runs the commands of the README's section "Calling the plug-in from your
# program" as they are written, against this build tree, so the section stays
# true. The section's shell blocks ("```sh") run in order in one shell,
# except the configure and build lines, for which this tree stands (its
# "build=" line names this tree instead). Every "$ command" of a console
# block ("```console") runs in that shell too and must print exactly the
# lines below it. The run happens below a fresh directory: HOME is a folder
# of it, and the checkout's examples/ lie beside the commands, so the prefix,
# the state directory and the program stay there; the user's library path
# and directory variables are cleared first. Afterwards every library the
# program loads outside the system folders must come from that directory.
#
# The section says a program needs no variable to find the catalogue and the
# firmware in the prefix, so its commands may set neither QXDMM_SHARE_DIR
# nor the relocation service. Then the prefix is moved to another folder
# and the section's compile command builds, against the moved prefix,
# resetSelfTestRead.c (beside this script) in place of the example: for each
# V31x model it opens a session with a reset, runs the self-test, reads and
# prints an engine code's text, all from what the prefix holds; its output
# must be the lines below ("expected_moved"), and its libraries must come
# from the moved prefix.
#   readmeCommands.sh <checkout> <build tree> [<libraries to preload>]
# The preload list is for a sanitizer tree, whose libraries need the
# sanitizer runtimes loaded first; the console commands run with it and with
# the prefix's lib/ on the library path, since the sanitizer's dlopen stands
# in for the library that opens another by name, whose run path the loader
# then never reads (the plain tree checks the run paths).
set -euo pipefail

checkout=$1
tree=$2
preload=${3:-}
section="## Calling the plug-in from your program"

work=$(mktemp -d "${TMPDIR:-/tmp}/qx-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/checkout" "$work/expected" "$work/actual" "$work/moved"
ln -s "$checkout/examples" "$work/checkout/examples"
program_source=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/resetSelfTestRead.c
moved_models=(V31A V31B V31C)
expected_moved="Opened with a reset
Self-test: 0 Self-test passed.
DC volts: 5.00 V
AC+DC volts: 0xBFFA0011 The function or setting is not supported by this driver or device."

fail() {
  echo "readmeCommands: $*" >&2
  exit 1
}
quoted() { printf '%q' "$1"; }
# What the console commands run with: nothing more in a plain tree.
program_environment=":"
program_environment_end=":"
if [[ -n $preload ]]; then
  program_environment="export LD_PRELOAD=$(quoted "$preload") LD_LIBRARY_PATH=\"\$prefix/lib\""
  program_environment_end="unset LD_PRELOAD LD_LIBRARY_PATH"
fi

# The generated script: the section's commands with this tree for the build.
script=$work/run.sh
{
  echo "set -euo pipefail"
  echo "cd $(quoted "$work/checkout")"
} >"$script"
inside=0 block="" commands=0 skipped=0 named=0 samples=0 compile="" compiling=0
while IFS= read -r line; do
  if [[ $line == "## "* ]]; then
    [[ $line == "$section" ]] && inside=1 || inside=0
    continue
  fi
  ((inside)) || continue
  if [[ -z $block ]]; then
    case "$line" in
      '```sh') block=sh ;;
      '```console')
        block=console
        echo "set +e; $program_environment" >>"$script"
        ;;
    esac
    continue
  fi
  if [[ $line == '```' ]]; then
    [[ $block == console ]] && echo "set -e; $program_environment_end" >>"$script"
    block=""
    continue
  fi
  if [[ $block == sh ]]; then
    case "$line" in
      "cmake -S "* | "cmake --build "*) skipped=$((skipped + 1)) ;;
      build=*)
        echo "build=$(quoted "$tree")" >>"$script"
        named=$((named + 1))
        ;;
      *)
        echo "$line" >>"$script"
        commands=$((commands + 1))
        ;;
    esac
    # The compile command, with its continuation lines.
    if ((compiling)) || [[ $line == "cc "* ]]; then
      compile+="$line"$'\n'
      [[ $line == *\\ ]] && compiling=1 || compiling=0
    fi
    case "$line" in
      *QXDMM_SHARE_DIR* | *QXRELOCATIONS_FAKE* | *LD_LIBRARY_PATH*)
        fail "the section says no variable is needed, yet its commands set one: $line"
        ;;
    esac
  elif [[ $line == '$ '* ]]; then
    samples=$((samples + 1))
    : >"$work/expected/$samples"
    : >"$work/actual/$samples"
    echo "{ ${line#'$ '}; } >$(quoted "$work/actual/$samples") 2>&1" >>"$script"
  else
    ((samples > 0)) || fail "a console block starts with output, not with a \"\$ \" command"
    echo "$line" >>"$work/expected/$samples"
  fi
done <"$checkout/README.md"

[[ -z $block ]] || fail "a code block of the section is not closed"
((named == 1 && skipped == 2)) ||
  fail "the section no longer names its build tree (build=) and configures and builds it (cmake -S, cmake --build) once each"
((commands > 0 && samples > 0)) || fail "the section has no commands or no console samples"
[[ $compile == *"examples/readDcVolts.c"* && $compile == *"-o readDcVolts "* ]] ||
  fail "the section no longer compiles examples/readDcVolts.c into readDcVolts with a \"cc\" command"
program_quoted=$(quoted "$program_source")
compile_moved=${compile//examples\/readDcVolts.c/"$program_quoted"}
compile_moved=${compile_moved//-o readDcVolts /-o resetSelfTestRead }

# Where every library the program loads comes from (its verdict is the
# samples'). Then the prefix moves, and the section's compile command builds
# the program of resets against it.
cat >>"$script" <<CHECK
($program_environment; LD_DEBUG=libs ./readDcVolts >/dev/null 2>$(quoted "$work/loaded")) || true
mv "\$prefix" $(quoted "$work/moved/qx-dmm")
prefix=$(quoted "$work/moved/qx-dmm")
${compile_moved}set +e; $program_environment
for model in ${moved_models[*]}; do
  ./resetSelfTestRead "Simulate=1,DriverSetup=Model:\$model;BoardType:PXI" >$(quoted "$work/moved")/\$model.out 2>&1
done
LD_DEBUG=libs ./resetSelfTestRead "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI" >/dev/null 2>$(quoted "$work/loaded-moved")
set -e; $program_environment_end
CHECK

status=0
if ! (
  unset LD_LIBRARY_PATH LD_PRELOAD QXDMM_SHARE_DIR QXDMM_SHARED_STATE_DIR QXRELOCATIONS_FAKE
  export HOME=$work/home
  bash "$script"
); then
  echo "readmeCommands: the section's commands failed; they ran as" >&2
  cat "$script" >&2
  status=1
fi
touch "$work/loaded" "$work/loaded-moved"
for ((i = 1; i <= samples; ++i)); do
  if ! diff -u --label "README sample $i" --label "output" "$work/expected/$i" "$work/actual/$i"; then
    status=1
  fi
done
for model in "${moved_models[@]}"; do
  touch "$work/moved/$model.out"
  if ! diff -u --label "expected ($model)" --label "resetSelfTestRead from the moved prefix" \
    <(printf '%s\n' "$expected_moved") "$work/moved/$model.out"; then
    status=1
  fi
done

# Every library of a program outside the system folders lies in its prefix,
# the family driver among them.
check_loaded() { # program, LD_DEBUG output, prefix
  local program=$1 loaded=$2 prefix=$3 family=0 library
  while IFS= read -r library; do
    case "$library" in
      /lib/* | /lib64/* | /usr/*) ;;
      "$prefix/"*) [[ $library == */libqxdmm20.so ]] && family=1 ;;
      *)
        echo "readmeCommands: $program loaded $library, outside its prefix $prefix" >&2
        status=1
        ;;
    esac
  done < <(sed -n 's/.*calling init: //p' "$loaded")
  ((family)) || { echo "readmeCommands: $program did not load the family driver of $prefix" >&2; status=1; }
}
check_loaded readDcVolts "$work/loaded" "$work/home"
check_loaded resetSelfTestRead "$work/loaded-moved" "$work/moved/qx-dmm"
exit "$status"
