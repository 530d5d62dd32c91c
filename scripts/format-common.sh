# Shared by scripts/format and scripts/check-format (sourced, run from the source root).

if ! command -v clang-format >/dev/null; then
  echo "$(basename "$0"): clang-format is missing (scripts/setup installs it)" >&2
  exit 2
fi

# The given files, or else the project's own .cpp and .h files: those git tracks or would track
# (ignored ones such as build*/ left out), or, outside a git checkout, those below the source root
# without the build and cache folders. NUL-separated.
source_files() {
  if [ $# -gt 0 ]; then
    printf '%s\0' "$@"
  elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
      while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done
  else
    find . \( -path './build*' -o -path './.git' -o -path './.cache' -o -path './dist' \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\0'
  fi
}
