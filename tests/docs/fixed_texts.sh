#!/usr/bin/env bash
# docs/fixed-texts.md lists the program's texts that look like mistakes and stand on purpose. Every
# text in the first column of its tables still stands in the source, so the page says what the program
# shows; and the README and the user guide point to the page.
#   fixed_texts.sh <source root>
set -euo pipefail
root=$1
page=$root/docs/fixed-texts.md
[ -f "$page" ] || { echo "docs/fixed-texts.md is missing"; exit 1; }

failed=0
listed=0
while IFS= read -r text; do
    listed=$((listed + 1))
    grep -rqF -- "$text" "$root/src" || { echo "docs/fixed-texts.md lists a text the source no longer has: $text"; failed=1; }
done < <(sed -n 's/^| `\([^`]*\)` |.*/\1/p' "$page")
[ "$listed" -gt 0 ] || { echo "docs/fixed-texts.md lists no text in its tables"; failed=1; }

for doc in README.md docs/gebruiksaanwijzing.md; do
    grep -q 'fixed-texts\.md' "$root/$doc" || { echo "$doc does not point to docs/fixed-texts.md"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "$listed fixed texts, each in the source"
exit "$failed"
