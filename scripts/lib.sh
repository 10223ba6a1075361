# Shared by scripts/test.sh and scripts/demo.sh: package set-up and builds.
# Source it; it defines functions only.

BIDI_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs every package of scripts/packages.txt that is not installed yet.
bidi_install_packages() {
  local missing=() pkg
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$pkg")
  done < "$BIDI_ROOT/scripts/packages.txt"
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null
  fi
}

# bidi_build DIR [cmake args...] -- [targets...]
# Configures (once) and builds into $BIDI_ROOT/DIR with Ninja.
bidi_build() {
  local dir="$BIDI_ROOT/$1"; shift
  local args=() targets=()
  while (($#)) && [[ "$1" != "--" ]]; do args+=("$1"); shift; done
  (($#)) && shift
  targets=("$@")
  cmake -S "$BIDI_ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  if ((${#targets[@]})); then
    cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$(nproc)"
  fi
}
