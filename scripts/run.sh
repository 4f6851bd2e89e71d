#!/usr/bin/env bash
# Starts the product for a person to use: the desktop shell with the packaged console.
# Without a display the console is served to a browser on loopback instead.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "[run] no display here: serving the console to a browser instead"
  echo "[run] open http://127.0.0.1:4173/ (Ctrl+C stops it)"
  cd console && exec npx vite preview --host 127.0.0.1 --port 4173 --strictPort
fi

# Chromium refuses to start its sandbox as root; a till never runs as root, but
# development containers do.
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
echo "[run] starting the Kovrin shell"
exec "$BUILD_DIR/bin/kovrin" "$@"
