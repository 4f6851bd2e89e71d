#!/usr/bin/env bash
# Builds the console into console/dist, unless dist was built from the console's files as
# they stand: a stamp holds what the last build read and the index.html it wrote, and a
# build runs whenever either differs. `make console` calls it, so `make run` only waits
# for the console after it changed.
set -euo pipefail
cd "$(dirname "$0")/../console"

# In node_modules, so a fresh `npm ci` (new packages) also means a new build.
stamp=node_modules/.kovrin-dist-inputs

# What a build reads: every file of the console but its installed packages and its output,
# by name, size and modification time (an edit, a new file and a removed one all count),
# and the VITE_ variables Vite writes into the bundle.
inputs() {
  {
    find . \( -path ./node_modules -o -path ./dist \) -prune -o ! -type d \
      -printf '%P\t%s\t%T@\n' | LC_ALL=C sort
    env | LC_ALL=C grep '^VITE_' | LC_ALL=C sort || true
  } | sha256sum | cut -d' ' -f1
}

# The index.html names every hashed asset, so a dist built from other files has another.
output() {
  if [[ -f dist/index.html ]]; then sha256sum dist/index.html | cut -d' ' -f1; fi
}

# Taken before the build, so a file edited while it runs is built again next time.
read_now=$(inputs)
if [[ -f "$stamp" && "$(cat "$stamp")" == "$read_now $(output)" ]]; then
  echo "[console] dist is up to date"
  exit 0
fi
rm -f "$stamp"
npm run --silent build
echo "$read_now $(output)" >"$stamp"
