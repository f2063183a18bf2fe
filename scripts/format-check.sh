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
  if [ "$(git rev-parse --is-shallow-repository)" != true ]; then
    echo "format: base $base is not a commit of this repository" >&2
    exit 2
  fi
  # A shallow clone lacks the base: compare with the oldest commit it has whose parent it
  # also has, or say plainly that there is nothing to compare with.
  oldest=$(git rev-list --reverse --min-parents=1 HEAD | head -n 1)
  if [ -z "$oldest" ] || ! git rev-parse -q --verify "$oldest^1^{commit}" >/dev/null; then
    echo "format: shallow clone without the history back to $base; nothing to compare, skipped" >&2
    exit 0
  fi
  echo "format: base $base is not in this shallow clone; checking the changes since $oldest^1" >&2
  base="$oldest^1"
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
