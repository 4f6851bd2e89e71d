#!/usr/bin/env bash
# Times the printer probe over a whole /24 inside two network namespaces made here (a
# till and its LAN with two printers); nothing leaves the machine. Needs root.
set -euo pipefail
BUILD_DIR=${BUILD_DIR:-build}
tool="$BUILD_DIR/bench/lan_probe_bench"
till="kovrin-bench-till-$$"
lan="kovrin-bench-lan-$$"
printers=""

cleanup() {
  [[ -n "$printers" ]] && kill "$printers" 2>/dev/null || true
  ip netns del "$till" 2>/dev/null || true
  ip netns del "$lan" 2>/dev/null || true
}
trap cleanup EXIT

ip netns add "$till"
ip netns add "$lan"
ip link add "kvb$$a" type veth peer name "kvb$$b"
ip link set "kvb$$a" netns "$till"
ip link set "kvb$$b" netns "$lan"
ip -n "$till" addr add 10.77.9.20/24 dev "kvb$$a"
ip -n "$lan" addr add 10.77.9.1/24 dev "kvb$$b"
ip -n "$lan" addr add 10.77.9.100/24 dev "kvb$$b"
ip -n "$lan" addr add 10.77.9.3/24 dev "kvb$$b"
for ns in "$till" "$lan"; do ip -n "$ns" link set lo up; done
ip -n "$till" link set "kvb$$a" up
ip -n "$lan" link set "kvb$$b" up
ip -n "$till" route add default via 10.77.9.1

ip netns exec "$lan" "$tool" listen 10.77.9.100 10.77.9.3 >/dev/null &
printers=$!
sleep 0.3
ip netns exec "$till" "$tool" probe "${RUNS:-5}"
