# Sourced by scripts/demo and the host program's tests: the surroundings the
# host program runs in.
#
#   host_environment <dir> <checkout> <build dir>
#
# makes below <dir> (an empty private directory of the caller's) the
# shared-state directory and a data root with placeholder firmware, and
# exports what the program needs:
#   - QXDMM_SHARED_STATE_DIR: <dir>/state, so nothing is written to /var/lib;
#   - QXDMM_SHARE_DIR: the checkout's message catalogue;
#   - the relocation service's stand-in on LD_LIBRARY_PATH, answering
#     "datarootdir" with <dir>/data, where the firmware is looked for;
#   - LANG=C.UTF-8 when the environment names no locale at all, so that
#     resource names and texts may hold any character (C.UTF-8 is part of
#     every Debian system); a locale the user chose is kept.
#
# A product installation carries the signal-processor programs of the V31x
# models in <datarootdir>/qx-dmm/sharcFiles/qxV31A/ (by default
# /usr/share/qx-dmm). This repository has none: the placeholders are valid
# firmware containers whose payload names the file; a simulated device takes
# them and runs nothing.

host_firmware_models=(PXIV31A PCIV31A PXIV31B PXIV31C)
host_firmware_kinds=(acq_code selftest cal_code)

# One 32-bit word, big-endian (builtins only: no process per word).
host_be32() {
  local v=$(($1)) escapes
  printf -v escapes '\\x%02x\\x%02x\\x%02x\\x%02x' $((v >> 24 & 255)) $((v >> 16 & 255)) $((v >> 8 & 255)) $((v & 255))
  printf "$escapes"
}

# A version-6 firmware container around the text $2, written to $1, whose
# folder exists.
host_write_container() {
  local path=$1 payload=$2
  {
    host_be32 0xDFC00006
    host_be32 36
    host_be32 "${#payload}"
    host_be32 0; host_be32 1; host_be32 0; host_be32 0; host_be32 0; host_be32 512
    printf '%s' "$payload"
  } >"$path"
}

host_environment() {
  local dir=$1 checkout=$2 build=$3 model kind
  mkdir -m 0700 "$dir/state"
  mkdir -p "$dir/data/qx-dmm/sharcFiles/qxV31A"
  for model in "${host_firmware_models[@]}"; do
    for kind in "${host_firmware_kinds[@]}"; do
      host_write_container "$dir/data/qx-dmm/sharcFiles/qxV31A/$model$kind.cfg" "placeholder $model/$kind"
    done
  done
  export QXDMM_SHARED_STATE_DIR="$dir/state"
  export QXDMM_SHARE_DIR="$checkout/share"
  export QXRELOCATIONS_FAKE="datarootdir=text:$dir/data"
  export LD_LIBRARY_PATH="$build/platform/qxrelocations/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  if [ -z "${LC_ALL:-}${LC_CTYPE:-}${LANG:-}" ]; then
    export LANG=C.UTF-8
  fi
}
