#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) on every .cpp file of src/platform and src/server; any
# finding fails.
#   scripts/tidy.sh [BUILD_DIR] [JOBS]   BUILD_DIR: a configured build whose
#                                        compile_commands.json is used (default build-tidy;
#                                        configured with clang if it has none); JOBS: files
#                                        checked at once (default: the number of cores)
# Nothing is compiled: the tree generates no headers, so a configured build is enough.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build-tidy}
jobs=${2:-$(nproc)}
if [ ! -f "$dir/compile_commands.json" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DVELMORA_BUILD_BENCH=OFF >/dev/null
fi

# A file built into several targets (a fuzz target or a test compiling a source of its own)
# is checked once, with the first of its commands.
db="$dir/tidy"
mkdir -p "$db"
python3 - "$dir/compile_commands.json" "$db/compile_commands.json" "$PWD" <<'EOF'
import json, os, sys
entries, root = json.load(open(sys.argv[1])), sys.argv[3]
seen, kept = set(), []
for e in entries:
    path = os.path.relpath(os.path.join(e["directory"], e["file"]), root)
    if path.startswith(("src/platform/", "src/server/")) and path not in seen:
        seen.add(path)
        kept.append(e)
json.dump(kept, open(sys.argv[2], "w"), indent=1)
EOF

files=$(python3 -c 'import json,sys; print("\n".join(e["file"] for e in json.load(open(sys.argv[1]))))' \
  "$db/compile_commands.json")
echo "tidy: $(echo "$files" | wc -l) files, $jobs at once"
log="$db/findings.txt"
rc=0
echo "$files" | xargs -P "$jobs" -n 1 clang-tidy -p "$db" --quiet --warnings-as-errors='*' \
  2>/dev/null >"$log" || rc=$?
if [ "$rc" != 0 ] || grep -q -E '(warning|error):' "$log"; then
  cat "$log"
  echo "tidy: $(grep -E '(warning|error):' "$log" | sort -u | wc -l) findings (also in $log)" >&2
  exit 1
fi
echo "tidy: clean"
