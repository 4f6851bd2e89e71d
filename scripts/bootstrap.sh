#!/usr/bin/env bash
# Installs what the project needs and is not yet on the machine: the Debian packages of
# scripts/debian-packages.txt (apt, as root) and the console's npm packages (npm ci from
# the committed lock file). Safe to run again: it only acts on what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

log() { printf '[bootstrap] %s\n' "$*"; }

mapfile -t wanted < <(grep -v -E '^\s*(#|$)' scripts/debian-packages.txt)
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
# Node.js and npm are looked for as commands: they may come from Debian or another
# packaging of Node, and installing Debian's npm over the latter would conflict.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]} > 0)); then
  log "installing Debian packages: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    apt_get=(apt-get)
  elif command -v sudo >/dev/null 2>&1; then
    apt_get=(sudo apt-get)
  else
    log "these packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${apt_get[@]}" update -qq
  "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# Vite 8 and ESLint 10 need Node 20.19 or newer (or 22.12+).
node_version=$(node -p 'process.versions.node')
if ! node -e '
  const [major, minor] = process.versions.node.split(".").map(Number);
  process.exit((major === 20 && minor >= 19) || (major === 22 && minor >= 12) || major > 22 ? 0 : 1);'; then
  log "Node.js $node_version is too old for the console's build tools: 20.19+ or 22.12+ is needed" >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
lock_hash=$(sha256sum console/package-lock.json | cut -d' ' -f1)
stamp=console/node_modules/.kovrin-lock-hash
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$lock_hash" ]]; then
  log "installing the console's npm packages (npm ci)"
  (cd console && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_hash" >"$stamp"
fi
log "everything is installed"
