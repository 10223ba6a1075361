#!/usr/bin/env bash
# Installs the build into a DESTDIR, runs a session from the installed tree
# (bidictl starting the installed bidi-server), and builds a tiny device
# library against the installed SDK twice, with pkg-config and with
# find_package, serving one "get features" through each.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
prefix=/opt/bidi
root=$work/root$prefix
cleanup() {
  # Servers stop on idleness; wait for their endpoints to go (bounded).
  for _ in $(seq 100); do
    compgen -G "$work/run/*:{*}" >/dev/null || break
    sleep 0.1
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >"$work/install.log" \
  || { cat "$work/install.log"; fail "cmake --install"; }
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
for file in bin/bidi-server bin/bidictl bin/bidi-ppd "$libdir/bidi/devices/libvxsim.so" \
    "$libdir/bidi/devices/libvxipp.so" \
    include/vxdevice/vxdevice.h "$libdir/pkgconfig/vxdevice.pc" \
    "$libdir/cmake/vxdevice/vxdeviceConfig.cmake" share/man/man8/bidi-server.8 \
    share/man/man1/bidictl.1 share/man/man1/bidi-ppd.1 share/man/man3/vxdevice.3 \
    share/bash-completion/completions/bidictl share/bash-completion/completions/bidi-ppd \
    lib/systemd/user/bidi-server@.socket lib/systemd/user/bidi-server@.service; do
  [[ -e $root/$file ]] || fail "not installed: $file"
done
grep -qx "ExecStart=$prefix/bin/bidi-server %f" "$root/lib/systemd/user/bidi-server@.service" \
  || fail "the service does not start the installed server"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
for tool in bidi-server bidictl bidi-ppd; do
  [[ $("$root/bin/$tool" --version) == "$tool $version" ]] || fail "$tool --version"
done

export BIDI_RUNTIME_DIR=$work/run BIDI_TEST_SWEEP_MS=100 BIDI_TEST_IDLE_MS=1000 BIDI_LIBRARY=
cp "$source/tests/fixtures/sim/printer.ppd" "$source/tests/fixtures/sim/printer.conf" "$work/"
export VXSIM_CONFIG=$work/printer.conf

# The demo's session, from the installed tree alone.
out=$("$root/bin/bidictl" --library "$root/$libdir/bidi/devices/libvxsim.so" session \
  "$work/printer.ppd" 192.0.2.10 secure -- connected -- get features -- get vp1) \
  || fail "installed session: exit status $?"
grep -qx '\[connected\]' <<<"$out" && grep -q '^\*MediaType=' <<<"$out" \
  || fail "installed session printed: $out"

# The tiny device library against the installed SDK, twice.
export PKG_CONFIG_PATH=$root/$libdir/pkgconfig
flags=$(pkg-config --cflags vxdevice) || fail "pkg-config --cflags vxdevice"
c++ $flags -shared -fPIC -o "$work/libtinypc.so" "$source/tests/install/device/tiny_device.cpp" \
  || fail "building with pkg-config"
cmake -S "$source/tests/install/device" -B "$work/device" -G Ninja -DCMAKE_PREFIX_PATH="$root" \
  >"$work/device.log" || { cat "$work/device.log"; fail "find_package(vxdevice)"; }
cmake --build "$work/device" >>"$work/device.log" || { cat "$work/device.log"; fail "building with CMake"; }
for library in "$work/libtinypc.so" "$work/device/libtinycmake.so"; do
  out=$("$root/bin/bidictl" --library "$library" --address 192.0.2.1 --ppd "$work/printer.ppd" \
    get features) || fail "$library: get features: exit status $?"
  grep -qx '\*DuplexUnit=Installed' <<<"$out" || fail "$library: get features printed: $out"
done
echo "installed tree works"
