# Sourced by scripts/test and scripts/demo: the one package list, its
# installation, the compiler cache and the configuration of a build tree.
# Expects the working directory to be the checkout's root.

packages=(
  cmake g++ make ninja-build googletest libgtest-dev libgmock-dev libbenchmark-dev ccache
  clang libclang-rt-14-dev locales binutils unicode-data libb64-dev util-linux pkg-config
  liblua5.1-0-dev lua-filesystem lua-filesystem-dev lua-dkjson
  zlib1g-dev nettle-dev rapidjson-dev libboost-dev
)

install_missing_packages() {
  local missing=() p sudo=""
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The compiler cache outlives the clone; hits are shared between clones
# because paths below the checkout are hashed relative to it.
# A user whose cache directory cannot be made builds without the cache.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
mkdir -p "$CCACHE_DIR" 2>/dev/null && [ -w "$CCACHE_DIR" ] || export CCACHE_DISABLE=1

# Line tables are all the sanitizers' and the tests' reports need; full debug
# information doubles what the trees cost to compile.
flags="-O2 -g1 -DNDEBUG"
configure() { # dir, extra cmake args (-G <generator> among them)...
  local dir=$1; shift
  # A tree another generator made cannot be configured with this one: it is
  # made again.
  local generator="Unix Makefiles" previous="" arg
  for arg in "$@"; do
    [ "$previous" = "-G" ] && generator=$arg
    previous=$arg
  done
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qxF "CMAKE_GENERATOR:INTERNAL=$generator" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_WERROR=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" "$@" >/dev/null
}
