#!/usr/bin/env bash
# Runs every benchmark and prints its figures (medians and ratios of this one run).
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}
echo "printer discovery"
bench/lan_probe.sh
echo
KOVRIN_SHELL_BINARY="$BUILD_DIR/bin/kovrin" KOVRIN_X11_TOOL="$BUILD_DIR/shell/tests/x11_windows" \
  node --experimental-websocket --no-warnings bench/shell_bench.mjs
echo
echo "shell: idle memory by process"
KOVRIN_SHELL_BINARY="$BUILD_DIR/bin/kovrin" KOVRIN_X11_TOOL="$BUILD_DIR/shell/tests/x11_windows" \
  node --experimental-websocket --no-warnings bench/memory_bench.mjs
echo
echo "local backend sync feed"
node bench/backend_sync_bench.mjs
echo
echo "console offline store: crash run"
node bench/console_offline_reliability.mjs
echo
echo "console offline store: storage figures"
node bench/console_storage_bench.mjs
echo
echo "console sync: a new till from sign-in to its first sellable product"
node bench/first_sale_bench.mjs
echo
echo "receipt printing"
node bench/printing_bench.mjs
echo
echo "console bundle: initial JavaScript"
node bench/bundle_bench.mjs
echo
echo "console sync: recovery from network faults"
node bench/recovery_bench.mjs
echo
echo "console: product import of a 5,000-row CSV"
node bench/product_import_bench.mjs
