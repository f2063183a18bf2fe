#!/usr/bin/env bash
# Checks that the C++ files changed since a base commit are formatted as .clang-format says;
# files not changed are neither checked nor reformatted.
#   scripts/format-check.sh [BASE]   BASE: a commit or ref (default: the commit recorded in
#                                    .ci/format-base, from when the check began, so that a
#                                    clean clone of main checks every file touched since)
# "Changed" is what `git diff BASE` lists: commits since BASE plus uncommitted edits, new
# files included once added to git. Fix a failure with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."

base=${1:-$(cat .ci/format-base)}
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "format: base $base is not in this clone (a shallow clone? fetch more history)" >&2
  exit 2
fi
files=()
while IFS= read -r f; do files+=("$f"); done < <(git diff --name-only --diff-filter=ACMR "$base" \
  -- '*.cpp' '*.hpp' '*.h' '*.cc')
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ file changed since $base"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "format: ${#bad[@]} of ${#files[@]} changed files are not formatted:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "fix with: clang-format -i ${bad[*]}" >&2
  exit 1
fi
echo "format: ${#files[@]} changed files formatted"
