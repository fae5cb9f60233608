#!/usr/bin/env bash
# The firmware a simulated V31x session loads on a reset and a self-test,
# written below a data root (<datarootdir>); the demo's private data root and
# the install step (cmake/QxInstall.cmake) both take it from here.
#
#   bash scripts/lib/placeholderFirmware.sh <data root>
#   placeholder_firmware <data root>      (after sourcing this file)
#
# A product installation carries the signal-processor programs of the V31x
# models in <datarootdir>/qx-dmm/sharcFiles/qxV31A/ (by default
# /usr/share/qx-dmm). This repository has none: the placeholders are valid
# firmware containers whose payload names the file; a simulated device takes
# them and runs nothing.

placeholder_firmware_models=(PXIV31A PCIV31A PXIV31B PXIV31C)
placeholder_firmware_kinds=(acq_code selftest cal_code)

# One 32-bit word, big-endian (builtins only: no process per word).
placeholder_be32() {
  local v=$(($1)) escapes
  printf -v escapes '\\x%02x\\x%02x\\x%02x\\x%02x' $((v >> 24 & 255)) $((v >> 16 & 255)) $((v >> 8 & 255)) $((v & 255))
  printf "$escapes"
}

# A version-6 firmware container around the text $2, written to $1, whose
# folder exists.
placeholder_container() {
  local path=$1 payload=$2
  {
    placeholder_be32 0xDFC00006
    placeholder_be32 36
    placeholder_be32 "${#payload}"
    placeholder_be32 0; placeholder_be32 1; placeholder_be32 0; placeholder_be32 0; placeholder_be32 0
    placeholder_be32 512
    printf '%s' "$payload"
  } >"$path"
}

placeholder_firmware() {
  local folder=$1/qx-dmm/sharcFiles/qxV31A model kind
  mkdir -p "$folder"
  for model in "${placeholder_firmware_models[@]}"; do
    for kind in "${placeholder_firmware_kinds[@]}"; do
      placeholder_container "$folder/$model$kind.cfg" "placeholder $model/$kind"
    done
  done
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  (($# == 1)) || { echo "usage: $0 <data root>" >&2; exit 2; }
  # The payload's length is counted in bytes.
  LC_ALL=C placeholder_firmware "$1"
fi
