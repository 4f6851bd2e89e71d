#!/usr/bin/env bash
# Runs every suite of the project and ends with one line "N passed, N failed".
# Expects `make build` to have run (the Makefile's test target sees to it).
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
passed=0
failed=0
failures=()

note() { printf '\n=== %s\n' "$*"; }
count() {  # count NAME PASSED FAILED
  passed=$((passed + $2))
  failed=$((failed + $3))
  if (($3 > 0)); then failures+=("$1"); fi
}

# WebEngine as root needs these; tests that want a display start their own Xvfb.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
# The console's integration and browser tests start this backend binary.
build_root=$BUILD_DIR
[[ $build_root == /* ]] || build_root="$PWD/$build_root"
export KOVRIN_BACKEND_BINARY="$build_root/bin/kovrin-backend"
# The golden receipt tests print on this simulator.
export KOVRIN_PRINTER_SIM_BINARY="$build_root/bin/kovrin-printer-sim"

note "C++ suites and the shell end to end (CTest)"
ctest_log=$(mktemp)
(cd "$BUILD_DIR" && ctest --output-on-failure -j2 --timeout 300) 2>&1 | tee "$ctest_log"
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$ctest_log" | tail -1)
if [[ -n "$summary" ]]; then
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
  count ctest $((total - bad)) "$bad"
else
  count ctest 0 1
fi
rm -f "$ctest_log"

note "Console unit tests (Vitest)"
vitest_json=$(mktemp)
(cd console && npx vitest run --reporter=default --reporter=json --outputFile="$vitest_json")
vitest_status=$?
read -r v_pass v_fail < <(node -e '
  try {
    const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    console.log(r.numPassedTests, r.numFailedTests + (r.numTotalTests === 0 ? 1 : 0));
  } catch { console.log(0, 1); }' "$vitest_json")
if ((vitest_status != 0 && v_fail == 0)); then v_fail=1; fi
count vitest "$v_pass" "$v_fail"
rm -f "$vitest_json"

note "Console components in Chromium"
ui_log=$(mktemp)
(cd console && npm run --silent test:ui) 2>&1 | tee "$ui_log"
ui_status=${PIPESTATUS[0]}
ui_pass=$(grep -E '^# pass [0-9]+' "$ui_log" | tail -1 | awk '{print $3}')
ui_fail=$(grep -E '^# fail [0-9]+' "$ui_log" | tail -1 | awk '{print $3}')
ui_pass=${ui_pass:-0}
ui_fail=${ui_fail:-0}
if ((ui_status != 0 && ui_fail == 0)); then ui_fail=1; fi
count ui "$ui_pass" "$ui_fail"
rm -f "$ui_log"

note "Console type check and lint"
if (cd console && npm run --silent typecheck && npm run --silent lint); then count lint 1 0; else count lint 0 1; fi

note "C++ formatting"
if git ls-files -co --exclude-standard -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror; then
  count format 1 0
else
  count format 0 1
fi

note "Windows platform layer (mingw-w64 cross-compile)"
if cmake -S . -B "$BUILD_DIR-mingw" -G Ninja -DKOVRIN_WINDOWS_PLATFORM_ONLY=ON \
     -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null &&
   cmake --build "$BUILD_DIR-mingw"; then
  count mingw 1 0
else
  count mingw 0 1
fi

echo
if ((${#failures[@]} > 0)); then echo "failing: ${failures[*]}"; fi
echo "$passed passed, $failed failed"
((failed == 0))
