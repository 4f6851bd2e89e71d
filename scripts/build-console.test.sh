#!/usr/bin/env bash
# Checks when scripts/build-console.sh builds, in a scratch copy of its layout where npm is
# a stub that writes dist/index.html from the sources and notes each build: a build runs
# exactly when the console's files, the VITE_ variables or dist differ from the last build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/bin" "$work/console/app" "$work/console/node_modules"
cp "$here/build-console.sh" "$work/scripts/"
echo 'export {};' >"$work/console/app/main.ts"
echo '<!doctype html>' >"$work/console/index.html"
echo '{}' >"$work/console/package-lock.json"
cat >"$work/bin/npm" <<'STUB'
#!/usr/bin/env bash
# Stands in for "npm run --silent build", run in console/.
echo build >>../builds
if [[ -f ../fail ]]; then exit 1; fi
rm -rf dist && mkdir dist && cat index.html app/*.ts >dist/index.html
STUB
chmod +x "$work/bin/npm"
cd "$work"
touch builds

# Description | what changes before the run | what the run must do (built, skipped, failed)
cases=(
  "first build|:|built"
  "nothing changed|:|skipped"
  "a source edited|echo '// edit' >>console/app/main.ts|built"
  "a source touched|touch console/app/main.ts|built"
  "a file added|echo 'export {};' >console/app/extra.ts|built"
  "a file removed|rm console/app/extra.ts|built"
  "a file renamed|mv console/app/main.ts console/app/start.ts|built"
  "the lock file changed|echo '{\"v\":2}' >console/package-lock.json|built"
  "packages installed afresh|rm -rf console/node_modules && mkdir console/node_modules|built"
  "dist removed|rm -rf console/dist|built"
  "dist built from other sources|echo other >console/dist/index.html|built"
  "a VITE_ variable set|export VITE_API_BASE_URL=http://127.0.0.1:1/api/v1|built"
  "the same variable still set|:|skipped"
  "the variable unset|unset VITE_API_BASE_URL|built"
  "a build that fails|touch console/app/start.ts fail|failed"
  "the next run after it|rm fail|built"
  "nothing changed since|:|skipped"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r what change expected <<<"$entry"
  eval "$change"
  before=$(wc -l <builds)
  if PATH="$work/bin:$PATH" scripts/build-console.sh >/dev/null 2>&1; then
    if (($(wc -l <builds) > before)); then outcome=built; else outcome=skipped; fi
  else
    outcome=failed
  fi
  if [[ $outcome == "$expected" ]]; then
    echo "ok - $what: $outcome"
  else
    echo "not ok - $what: $outcome, expected $expected"
    failures=$((failures + 1))
  fi
done
((failures == 0))
