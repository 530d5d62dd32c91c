# shellcheck shell=bash
# Sourced by the Windows end-to-end scripts: the byte-for-byte comparison of two runs' folders.
#
#   compare_trees <name> <expected root> <actual root> <folder> <missing from> <differs between> <only> [find tests...]
# Every file below <expected root>/<folder> must stand at the same place below <actual root> with
# the same bytes, and <actual root>/<folder> must hold no file more; the find tests that follow
# (such as: ! -name '*.out') leave files out on both sides. Adds the files compared to $files and
# sets the caller's status=1 on any difference, each told on stderr in the words given for the runs.
# shellcheck disable=SC2034 # status is the caller's
compare_trees() {
  local name="$1" expected="$2" actual="$3" folder="$4" missing="$5" differs="$6" only="$7"
  shift 7
  local file rel extra
  while IFS= read -r -d '' file; do
    rel="${file#"$expected/"}"
    rel="${rel#./}"
    if [ ! -f "$actual/$rel" ]; then
      echo "$name: $rel is missing from $missing" >&2
      status=1
    elif ! cmp -s "$file" "$actual/$rel"; then
      echo "$name: $rel differs between $differs" >&2
      status=1
    fi
    files=$((files + 1))
  done < <(find "$expected/$folder" -type f "$@" -print0)
  extra=$(cd "$actual" && find "$folder" -type f "$@" | sed 's#^\./##' | while read -r f; do
    [ -f "$expected/$f" ] || echo "$f"
  done)
  if [ -n "$extra" ]; then
    echo "$name: only $only wrote: $extra" >&2
    status=1
  fi
}
