# Sourced by scripts/demo and the host program's tests: the surroundings the
# host program runs in.
#
#   host_environment <dir> <checkout> <build dir>
#
# makes below <dir> (an empty private directory of the caller's) the
# shared-state directory and a data root with placeholder firmware
# (scripts/lib/placeholderFirmware.sh), and
# exports what the program needs:
#   - QXDMM_SHARED_STATE_DIR: <dir>/state, so nothing is written to /var/lib;
#   - QXDMM_SHARE_DIR: the checkout's message catalogue;
#   - the relocation service's stand-in on LD_LIBRARY_PATH, answering
#     "datarootdir" with <dir>/data, where the firmware is looked for;
#   - LANG=C.UTF-8 when the environment names no locale at all, so that
#     resource names and texts may hold any character (C.UTF-8 is part of
#     every Debian system); a locale the user chose is kept.

source "$(dirname "${BASH_SOURCE[0]}")/placeholderFirmware.sh"

host_environment() {
  local dir=$1 checkout=$2 build=$3
  mkdir -m 0700 "$dir/state"
  placeholder_firmware "$dir/data"
  export QXDMM_SHARED_STATE_DIR="$dir/state"
  export QXDMM_SHARE_DIR="$checkout/share"
  export QXRELOCATIONS_FAKE="datarootdir=text:$dir/data"
  export LD_LIBRARY_PATH="$build/platform/qxrelocations/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  if [ -z "${LC_ALL:-}${LC_CTYPE:-}${LANG:-}" ]; then
    export LANG=C.UTF-8
  fi
}
