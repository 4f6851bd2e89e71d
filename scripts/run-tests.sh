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
# Wall time of each suite, printed beside the final line: the budget is the whole run on
# a 2-core machine, and this shows which suite spends it.
timings=()
if [[ -n ${KOVRIN_BUILD_SECONDS:-} ]]; then timings+=("build $KOVRIN_BUILD_SECONDS s"); fi
run_started=$SECONDS
suite_started=$SECONDS
start_suite() {  # start_suite TITLE
  note "$1"
  suite_started=$SECONDS
}
end_suite() {  # end_suite NAME
  timings+=("$1 $((SECONDS - suite_started)) s")
}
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

start_suite "C++ suites and the shell end to end (CTest)"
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
end_suite ctest

start_suite "Console unit tests (Vitest)"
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
end_suite vitest

start_suite "Console components in Chromium"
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
end_suite ui

start_suite "Console type check and lint"
if (cd console && npm run --silent typecheck && npm run --silent lint); then count lint 1 0; else count lint 0 1; fi
end_suite lint

start_suite "Build scripts"
if scripts/build-console.test.sh; then count scripts 1 0; else count scripts 0 1; fi
end_suite scripts

start_suite "C++ formatting"
if git ls-files -co --exclude-standard -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror; then
  count format 1 0
else
  count format 0 1
fi
end_suite format

start_suite "Windows platform layer (mingw-w64 cross-compile)"
if cmake -S . -B "$BUILD_DIR-mingw" -G Ninja -DKOVRIN_WINDOWS_PLATFORM_ONLY=ON -DKOVRIN_WERROR=ON \
     -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null &&
   cmake --build "$BUILD_DIR-mingw"; then
  count mingw 1 0
else
  count mingw 0 1
fi
end_suite mingw

echo
if ((${#failures[@]} > 0)); then echo "failing: ${failures[*]}"; fi
timings+=("suites $((SECONDS - run_started)) s")
(IFS='|'; echo "wall time: ${timings[*]}" | sed 's/|/ · /g')
echo "$passed passed, $failed failed"
((failed == 0))
