#!/usr/bin/env bash
# A private IPP printer on the loopback interface: the system D-Bus (reused
# when one already answers), an avahi daemon kept to lo, and ippeveprinter on a
# free loopback port. Needs root (the system bus and avahi live in /run).
#
#   ipp_fixture.sh start STATE_DIR   starts all three, writes STATE_DIR/port,
#                                    STATE_DIR/uri and STATE_DIR/*.pid
#   ipp_fixture.sh stop STATE_DIR    stops what start started, by PID
#   ipp_fixture.sh media STATE_DIR QUERY
#                                    submits the printer's /media form
#                                    (e.g. "size1=na_letter_8.5x11in&type1=...")
#
# ippeveprinter refuses to start without a reachable avahi daemon, so the
# whole fixture needs it. Every wait is bounded.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command=${1:?usage: ipp_fixture.sh start|stop|media STATE_DIR}
state=${2:?usage: ipp_fixture.sh start|stop|media STATE_DIR}

die() { echo "ipp_fixture: $*" >&2; exit 1; }

# Whether PID runs (a zombie whose parent has not reaped it does not).
alive() { [[ -d /proc/$1 ]] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }

# Stops the process in STATE_DIR/NAME.pid if it is still the NAME we started.
stop_one() {
  local name=$1 file=$state/$1.pid pid
  [[ -f $file ]] || return 0
  pid=$(<"$file")
  if [[ $pid =~ ^[0-9]+$ ]] && [[ $(cat /proc/"$pid"/comm 2>/dev/null) == "$name"* ]]; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do alive "$pid" || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$file"
}

stop_all() {
  stop_one ippeveprinter
  stop_one avahi-daemon
  stop_one dbus-daemon
}

bus_answers() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetId >/dev/null 2>&1
}

start_dbus() {
  bus_answers && return 0
  rm -f /run/dbus/pid
  mkdir -p /run/dbus
  dbus-daemon --system --fork --print-pid >"$state/dbus-daemon.pid" \
    || die "dbus-daemon did not start"
  for _ in $(seq 50); do bus_answers && return 0; sleep 0.1; done
  die "the system bus does not answer"
}

# avahi with a configuration of its own, kept to the loopback interface.
start_avahi() {
  avahi-daemon -c 2>/dev/null && return 0  # one already runs: use it
  cat >"$state/avahi-daemon.conf" <<'CONF'
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
CONF
  avahi-daemon -f "$state/avahi-daemon.conf" --no-drop-root --no-chroot --no-rlimits \
    --no-proc-title >"$state/avahi-daemon.log" 2>&1 &
  echo $! >"$state/avahi-daemon.pid"
  for _ in $(seq 100); do
    grep -q "Server startup complete" "$state/avahi-daemon.log" && break
    alive $! || break
    sleep 0.1
  done
  grep -q "Server startup complete" "$state/avahi-daemon.log" \
    || die "avahi-daemon did not start: $(tail -3 "$state/avahi-daemon.log" | tr '\n' ' ')"
  # Every interface avahi joined must be lo.
  if grep "New relevant interface" "$state/avahi-daemon.log" | grep -qv "interface lo\."; then
    die "avahi-daemon joined an interface other than lo"
  fi
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_printer() {
  local port uri
  port=$(free_port)
  uri="ipp://127.0.0.1:$port/ipp/print"
  mkdir -p "$state/spool" "$state/keys"
  # -n localhost binds the listeners to the loopback addresses only.
  ippeveprinter -n localhost -p "$port" -K "$state/keys" -d "$state/spool" \
    -a "$here/printer.attrs" "BiDi Fixture-$port" >"$state/ippeveprinter.log" 2>&1 &
  echo $! >"$state/ippeveprinter.pid"
  for _ in $(seq 100); do
    if ipptool -q -T 2 "$uri" "$here/ready.test" 2>/dev/null; then
      echo "$port" >"$state/port"
      echo "$uri" >"$state/uri"
      return 0
    fi
    alive "$(<"$state/ippeveprinter.pid")" || break
    sleep 0.1
  done
  die "ippeveprinter is not ready: $(tail -3 "$state/ippeveprinter.log" | tr '\n' ' ')"
}

case $command in
  start)
    [[ $(id -u) == 0 ]] || die "needs root (system bus, avahi)"
    mkdir -p "$state"
    stop_all  # leftovers of a run that died
    trap 'stop_all' ERR
    start_dbus
    start_avahi
    start_printer
    trap - ERR
    ;;
  stop)
    stop_all
    ;;
  media)
    port=$(<"$state/port")
    python3 - "$port" "${3:?media needs a query}" <<'PY'
import sys, urllib.request
urllib.request.urlopen("http://127.0.0.1:%s/media?%s" % (sys.argv[1], sys.argv[2]), timeout=10).read()
PY
    ;;
  *)
    die "unknown command $command"
    ;;
esac
