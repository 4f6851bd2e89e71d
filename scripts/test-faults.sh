#!/usr/bin/env bash
# Runs the long network-fault browser tests against the built backend; ends with the
# test runner's "# pass N" and "# fail N" lines and fails when any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
build_root=$BUILD_DIR
[[ $build_root == /* ]] || build_root="$PWD/$build_root"
export KOVRIN_BACKEND_BINARY=${KOVRIN_BACKEND_BINARY:-$build_root/bin/kovrin-backend}
exec node scripts/run-fault-tests.mjs "$@"
