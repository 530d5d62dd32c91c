#!/usr/bin/env bash
# The desktop programs under Wine, end to end: t2toblv2.exe and BLV2TOT2.exe are started and
# driven through their real dialogs (dialog_driver.exe types the folders and presses the buttons
# by window messages), convert the sample tracks, and must leave exactly the files trackconv.exe
# leaves for the same samples and choices. The forward runs take the sample's patches (the
# program from its profile, trackconv from --patches); the reverse runs convert the trees and find
# no patches. Prints the dialogs' conversion times beside trackconv's.
#
#   dialogs_match_trackconv.sh <bin folder> <dialog_driver.exe> <scratch folder> [scale]
# The environment supplies WINE (the wine64 program) and WINEPREFIX.
set -euo pipefail
bin="$1" driver="$2" scratch="$3" scale="${4:-}"
: "${WINE:?}" "${WINEPREFIX:?}"
# shellcheck source-path=SCRIPTDIR source=compare_trees.sh
. "$(dirname "$0")/compare_trees.sh"

rm -rf "$scratch"
mkdir -p "$scratch/cli" "$scratch/dialogs" "$scratch/profile"

winpath() { printf 'Z:%s' "${1//\//\\}"; }
run() { WINEDEBUG=-all "$WINE" "$@"; }
scaled=()
[ -n "$scale" ] && scaled=(--scale "$scale")

for side in cli dialogs; do
  run "$bin/trackconv.exe" sample t2 "${scaled[@]}" "$(winpath "$scratch/$side/t2")" >/dev/null
  run "$bin/trackconv.exe" sample blv2 "$(winpath "$scratch/$side/blv2")" >/dev/null
done

seconds() { date +%s.%N; }
start=$(seconds)
run "$bin/trackconv.exe" forward --quiet --patches "$(winpath "$scratch/cli/t2/patches/")" \
  "$(winpath "$scratch/cli/t2/Brambel")" "$(winpath "$scratch/cli/t2/Belvane")" 2>&1 | tr -d '\r' >"$scratch/cli/forward.out"
forward_cli=$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { printf "%.3f", b - a }')
run "$bin/trackconv.exe" reverse --quiet --trees --no-patches "$(winpath "$scratch/cli/blv2/LORASHHQ")" \
  "$(winpath "$scratch/cli/blv2/Tarrock2")" 2>&1 | tr -d '\r' >"$scratch/cli/reverse.out"

# The forward program takes its patch folder from its profile.
printf '[Directories]\r\nPatches=%s\\\r\n' "$(winpath "$scratch/dialogs/t2/patches")" >"$scratch/profile/t2toblv2.ini"
status=0
run "$driver" "$(winpath "$bin/t2toblv2.exe")" "$(winpath "$scratch/profile")" \
  "$(winpath "$scratch/dialogs/t2/Brambel")" "$(winpath "$scratch/dialogs/t2/Belvane")" | tr -d '\r' \
  >"$scratch/dialogs/forward.out" || status=1
run "$driver" "$(winpath "$bin/BLV2TOT2.exe")" "$(winpath "$scratch/profile")" \
  "$(winpath "$scratch/dialogs/blv2/LORASHHQ")" "$(winpath "$scratch/dialogs/blv2/Tarrock2")" --trees | tr -d '\r' \
  >"$scratch/dialogs/reverse.out" || status=1
for run in forward reverse; do
  if ! grep -qx 'Conversion Completed' "$scratch/dialogs/$run.out"; then
    echo "dialogs_match_trackconv: the $run program did not complete:" >&2
    cat "$scratch/dialogs/$run.out" >&2
    status=1
  fi
done

# Every file of the two game folders, compared byte for byte.
files=0
for game in t2/Belvane blv2/Tarrock2; do
  compare_trees dialogs_match_trackconv "$scratch/cli" "$scratch/dialogs" "$game" "the dialogs' run" \
    "trackconv and the dialogs" "the dialogs"
done
forward_dialog=$(sed -n 's/^\([0-9.]*\) seconds from the last answer$/\1/p' "$scratch/dialogs/forward.out")
echo "dialogs_match_trackconv: forward ${scale:+${scale}x }sample: t2toblv2.exe ${forward_dialog:-?} s from the" \
  "last prompt to the outcome, trackconv.exe forward ${forward_cli} s (its whole process)"
[ "$status" -eq 0 ] && echo "dialogs_match_trackconv: $files files equal byte for byte"
exit "$status"
