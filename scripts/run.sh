#!/usr/bin/env bash
# Starts the product for a person to use: the local backend with the demo shop, then
# the desktop shell with the packaged console pointed at it. Without a display the
# backend serves the built console to a browser itself, on its own address.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BACKEND_PORT=${KOVRIN_BACKEND_PORT:-8787}
DATA_DIR=${KOVRIN_DATA_DIR:-$BUILD_DIR/run}
# The built console that a browser gets when there is no display.
CONSOLE_DIR=${KOVRIN_CONSOLE_DIR:-console/dist}
mkdir -p "$DATA_DIR"
headless=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then headless=1; fi

# The demo owner's session for the shell (KOVRIN_DEV_SIGN_IN=0 leaves sign-in to the
# seller); it holds a token, so only this user may read it and it goes at exit.
session_file="$DATA_DIR/dev-session.json"
DEV_SIGN_IN_EMAIL=${KOVRIN_DEV_SIGN_IN_EMAIL:-demo.owner@kovrin.test}

children=()
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$session_file"
}
trap cleanup EXIT INT TERM

# The backend keeps its data between runs in $DATA_DIR; delete it for a fresh demo shop.
backend_log="$DATA_DIR/backend.log"
backend_args=(--port "$BACKEND_PORT" --db "$DATA_DIR/kovrin-dev.db" --demo)
if [[ $headless == 1 ]]; then
  # The page then comes from the backend's own origin, which also names itself to the
  # page (/kovrin-config.js), so any port works and no cross-origin call is made; the
  # invitation links point there too.
  backend_args+=(--console "$CONSOLE_DIR" --console-url "http://127.0.0.1:$BACKEND_PORT")
fi
"$BUILD_DIR/bin/kovrin-backend" "${backend_args[@]}" >"$backend_log" 2>&1 &
children+=($!)
for _ in $(seq 1 100); do
  grep -q "listening on" "$backend_log" 2>/dev/null && break
  if ! kill -0 "${children[0]}" 2>/dev/null; then
    echo "[run] the backend did not start:" >&2
    cat "$backend_log" >&2
    exit 1
  fi
  sleep 0.1
done
echo "[run] local backend: http://127.0.0.1:$BACKEND_PORT/api/v1 (log: $backend_log)"
echo "[run] development mailbox (sign-in codes): http://127.0.0.1:$BACKEND_PORT/dev/mailbox.html"
# The demo shop's sign-in details, as the backend printed them.
sed -n '/demo/,/^$/p' "$backend_log" | grep -v "listening on" || true

# The virtual receipt printer: set the till's printer to 127.0.0.1 port $PRINTER_PORT
# (LAN); each receipt it receives is written to $DATA_DIR/printer-jobs as text, PNG and JSON.
PRINTER_PORT=${KOVRIN_PRINTER_PORT:-9100}
"$BUILD_DIR/bin/kovrin-printer-sim" --port "$PRINTER_PORT" --out "$DATA_DIR/printer-jobs" \
  >"$DATA_DIR/printer.log" 2>&1 &
children+=($!)
echo "[run] virtual receipt printer: 127.0.0.1:$PRINTER_PORT (receipts in $DATA_DIR/printer-jobs)"

if [[ $headless == 1 ]]; then
  echo "[run] no display here: the local backend serves the console to a browser instead"
  echo "[run] open http://127.0.0.1:$BACKEND_PORT/ (Ctrl+C stops it)"
  # A browser keeps its own storage, so the seller signs in there once.
  echo "[run] to sign in: e-mail $DEV_SIGN_IN_EMAIL, the password above, then the code from"
  echo "[run]   http://127.0.0.1:$BACKEND_PORT/dev/mailbox.html"
  wait "${children[0]}"
  exit 0
fi

# The shell starts signed in as the demo owner.
rm -f "$session_file"
signed_in=0
if [[ "${KOVRIN_DEV_SIGN_IN:-1}" != 0 ]]; then
  if (umask 077 && node scripts/dev-sign-in.mjs --origin "http://127.0.0.1:$BACKEND_PORT" \
    --email "$DEV_SIGN_IN_EMAIL" --out "$session_file" --printer "127.0.0.1:$PRINTER_PORT" | sed 's/^/[run] /'); then
    signed_in=1
  else
    echo "[run] signing in as $DEV_SIGN_IN_EMAIL failed; sign in by hand (details above)" >&2
  fi
fi

# Chromium refuses to start its sandbox as root; a till never runs as root, but
# development containers do.
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
shell_args=(--backend-url "http://127.0.0.1:$BACKEND_PORT/api/v1")
if [[ $signed_in == 1 ]]; then
  # Taken only when the shell's profile holds no session yet.
  shell_args+=(--dev-session "$session_file")
  echo "[run] starting the Kovrin shell, signed in as $DEV_SIGN_IN_EMAIL"
else
  echo "[run] starting the Kovrin shell"
fi
"$BUILD_DIR/bin/kovrin" "${shell_args[@]}" "$@" &
children+=($!)
wait "${children[-1]}"
