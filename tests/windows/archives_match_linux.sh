#!/usr/bin/env bash
# The Windows trackconv.exe, run under Wine, must convert the sample tracks into exactly the
# files the Linux build writes. Each build writes its own samples (so they are compared too),
# converts them forward and back, lists, checks and draws the converted tracks, and every file of
# the two work folders is compared byte for byte. The Windows runs are given their folders the
# Windows way: drive letter, backslashes and a trailing separator on the track folder. The folders
# hold a space and a name outside ASCII, so the command line and the names on disk must come
# through as UTF-8 on both sides.
#
#   archives_match_linux.sh <linux trackconv> <trackconv.exe> <scratch folder>
# The environment supplies WINE (the wine64 program) and WINEPREFIX.
set -euo pipefail
linux="$1" windows="$2" scratch="$3"
: "${WINE:?}" "${WINEPREFIX:?}"
# shellcheck source-path=SCRIPTDIR source=compare_trees.sh
. "$(dirname "$0")/compare_trees.sh"

rm -rf "$scratch"
mkdir -p "$scratch/linux" "$scratch/windows" "$scratch/config"

# Wine shows the build machine's root as drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
run_windows() { WINEDEBUG=-all "$WINE" "$windows" "$@"; }
run_linux() { XDG_CONFIG_HOME="$scratch/config" "$linux" "$@"; }

for side in linux windows; do
  work="$scratch/$side/Pistes d'été"
  mkdir -p "$work"
  if [ "$side" = linux ]; then
    run_linux sample t2 "$work/t2" >/dev/null
    run_linux sample blv2 "$work/blv2" >/dev/null
    run_linux forward --quiet --patches "$work/t2/patches/" "$work/t2/Brambel" "$work/t2/Belvane" >"$work/forward.out" 2>&1
    run_linux reverse --quiet --no-patches "$work/blv2/LORASHHQ" "$work/blv2/Tarrock2" >"$work/reverse.out" 2>&1
  else
    run_windows sample t2 "$(winpath "$work/t2")" >/dev/null
    run_windows sample blv2 "$(winpath "$work/blv2")" >/dev/null
    run_windows forward --quiet --patches "$(winpath "$work/t2/patches/")" "$(winpath "$work/t2/Brambel/")" \
      "$(winpath "$work/t2/Belvane")" >"$work/forward.out" 2>&1
    run_windows reverse --quiet --no-patches "$(winpath "$work/blv2/LORASHHQ/")" \
      "$(winpath "$work/blv2/Tarrock2")" >"$work/reverse.out" 2>&1
  fi
  # The track tools on the converted tracks: the listing and the contact sheet are compared
  # byte for byte with the rest; the check must find no problem on either side.
  for track in "t2/Belvane/Tracks/brambel" "blv2/Tarrock2/TRACKS/lorash"; do
    tag="${track##*/}"
    if [ "$side" = linux ]; then
      run_linux list --json "$work/$track" >"$work/$tag-list.json"
      run_linux preview "$work/$track/$tag.dat" "$work/$tag-sheet.png" >/dev/null
      run_linux check "$work/$track" >"$work/$tag-check.out" 2>&1 || true
    else
      run_windows list --json "$(winpath "$work/$track")" | tr -d '\r' >"$work/$tag-list.json"
      run_windows preview "$(winpath "$work/$track/$tag.dat")" "$(winpath "$work/$tag-sheet.png")" >/dev/null
      run_windows check "$(winpath "$work/$track\\")" >"$work/$tag-check.out" 2>&1 || true
    fi
  done
done

status=0
for side in linux windows; do
  for tag in brambel lorash; do
    log="$scratch/$side/Pistes d'été/$tag-check.out"
    if ! tr -d '\r' <"$log" | grep -q ': 0 problems'; then
      echo "archives_match_linux: the $side check of $tag found problems:" >&2
      cat "$log" >&2
      status=1
    fi
  done
  for run in forward reverse; do
    log="$scratch/$side/Pistes d'été/$run.out"
    if ! tr -d '\r' <"$log" | grep -qx 'Conversion Completed'; then
      echo "archives_match_linux: the $side $run run did not complete:" >&2
      cat "$log" >&2
      status=1
    fi
  done
done

# Every file the runs left, compared byte for byte (the run logs name their folders: left out).
files=0
compare_trees archives_match_linux "$scratch/linux" "$scratch/windows" . "the Windows run" \
  "the Linux and the Windows run" "the Windows run" ! -name '*.out'
archives=$(find "$scratch/linux" -type f -iname '*.dat' | wc -l)
if [ "$archives" -lt 4 ]; then
  echo "archives_match_linux: expected at least 4 archives (two samples, two conversions), found $archives" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "archives_match_linux: $files files equal byte for byte, $archives of them archives"
exit "$status"
