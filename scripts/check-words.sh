#!/usr/bin/env bash
# Fails when a comment in the tracked sources (C++, protobuf, Python, CMake,
# shell) names the documents the code was written from or promises work
# instead of saying what the code does today. Only comment text is searched (and Python docstrings), so
# identifiers such as `spec` or `Spec(...)` and string literals are not
# matched.
#
# Usage: scripts/check-words.sh [file...]   (default: every tracked source
# but this script, whose patterns would match themselves)
set -euo pipefail
cd "$(dirname "$0")/.."

# Whole-word, case-insensitive patterns (GNU grep -E).
insensitive=(
  '\bspecs?\b([^(]|$)'
  '\bspecifications?\b'
  '\bpart [0-9]+'
  '\bpiece-'
  'order of building'
  'comes? with (a|the) later'
  'comes? with the ([a-z0-9-]+ )?(subsystem|work)'
  'later subsystems?'
  'TODO:? subsystem'
  'until then'
)
# Case-sensitive: a capitalised section name, not the plain noun.
sensitive=(
  '\b[Tt]he Part\b'
  '\bPart:'
)

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.cc' '*.c' '*.h' '*.hpp' '*.proto' \
    '*.py' '*.cmake' '*CMakeLists.txt' '*.sh' '.ci/run' ':!scripts/check-words.sh')
fi
[ ${#files[@]} -gt 0 ] || exit 0

# Prints "<file>:<line>:<TAB><comment text>" for each line holding comment text.
extract() {
  awk '
    function kind(f) {
      if (f ~ /\.(cpp|cc|c|h|hpp|proto)$/) return "c"
      if (f ~ /\.py$/) return "py"
      return "sh"  # CMake, shell
    }
    function emit(text) { if (text ~ /[^ \t]/) printf "%s:%d:\t%s\n", FILENAME, FNR, text }
    FNR == 1 { k = kind(FILENAME); state = "code"; rawend = ""; tq = "" }
    k == "c" {
      line = $0; out = ""; i = 1; n = length(line)
      if (state == "line") state = "code"
      while (i <= n) {
        ch = substr(line, i, 1); two = substr(line, i, 2)
        if (state == "block") {
          if (two == "*/") { state = "code"; i += 2; continue }
          out = out ch; i++; continue
        }
        if (state == "raw") {
          p = index(substr(line, i), rawend)
          if (p == 0) { i = n + 1; continue }
          i += p - 1 + length(rawend); state = "code"; continue
        }
        if (state == "str" || state == "chr") {
          if (ch == "\\") { i += 2; continue }
          if ((state == "str" && ch == "\"") || (state == "chr" && ch == "'\''")) state = "code"
          i++; continue
        }
        # code
        if (two == "//") { out = out substr(line, i + 2); break }
        if (two == "/*") { state = "block"; i += 2; continue }
        if (ch == "R" && substr(line, i + 1, 1) == "\"" && (i == 1 || substr(line, i - 1, 1) !~ /[A-Za-z0-9_]/)) {
          rest = substr(line, i + 2); p = index(rest, "(")
          if (p > 0) { rawend = ")" substr(rest, 1, p - 1) "\""; state = "raw"; i += 2 + p; continue }
        }
        if (ch == "\"") { state = "str"; i++; continue }
        if (ch == "'\''" && substr(line, i - 1, 1) !~ /[0-9A-Fa-f]/) { state = "chr"; i++; continue }
        i++
      }
      if (state == "str" || state == "chr") state = "code"  # unterminated: no multi-line literals
      emit(out); next
    }
    {
      line = $0; out = ""; i = 1; n = length(line); q = ""
      while (i <= n) {
        ch = substr(line, i, 1)
        if (k == "py" && tq != "") {  # inside a triple-quoted string: a docstring counts as comment
          if (substr(line, i, 3) == tq) { tq = ""; i += 3; continue }
          out = out ch; i++; continue
        }
        if (q != "") {
          if (ch == "\\") { i += 2; continue }
          if (ch == q) q = ""
          i++; continue
        }
        if (k == "py" && (substr(line, i, 3) == "\"\"\"" || substr(line, i, 3) == "'\'''\'''\''")) {
          tq = substr(line, i, 3); i += 3; continue
        }
        if (ch == "#" && (i == 1 || substr(line, i - 1, 1) ~ /[ \t]/)) {
          if (!(FNR == 1 && substr(line, i, 2) == "#!")) out = out substr(line, i + 1)
          break
        }
        if (ch == "\"" || (ch == "'\''" && k == "py")) { q = ch; i++; continue }
        i++
      }
      emit(out)
    }
  ' "${files[@]}"
}

# Every comment line ("<file>:<n>:") and every pair of consecutive comment
# lines of one file ("<file>:<n>:+", so that a phrase wrapped over two lines
# is found); `code spans` are dropped (they name identifiers).
records=$(extract | awk -F'\t' '
  function strip(t) { gsub(/`[^`]*`/, "", t); gsub(/[ \t]+/, " ", t); return t }
  {
    key = $1; sub(/:[0-9]+:$/, "", key)
    num = $1; sub(/:$/, "", num); sub(/^.*:/, "", num); num += 0
    text = $0; sub(/^[^\t]*\t/, "", text); text = strip(text)
    print key ":" num ":\t" text
    if (NR > 1 && key == pkey && num == pnum + 1) print pkey ":" pnum ":+\t" strip(ptext " " text)
    pkey = key; pnum = num; ptext = text
  }')
matches=$(
  {
    for p in "${insensitive[@]}"; do grep -E -i -- "^[^	]*	.*$p" <<<"$records" || true; done
    for p in "${sensitive[@]}"; do grep -E -- "^[^	]*	.*$p" <<<"$records" || true; done
  } | sort -u
)
# A pair is reported only when neither of its lines matches alone.
found=$(awk -F'\t' '
  { head = $1; rec[NR] = $0; hd[NR] = head
    if (head !~ /\+$/) single[head] = 1 }
  END {
    for (i = 1; i <= NR; i++) {
      h = hd[i]
      if (h ~ /\+$/) {
        f = h; sub(/:[0-9]+:\+$/, "", f)
        n = h; sub(/:\+$/, "", n); sub(/^.*:/, "", n); n += 0
        if ((f ":" n ":") in single || (f ":" (n + 1) ":") in single) continue
      }
      print rec[i]
    }
  }' <<<"$matches" | sort -t: -k1,1 -k2,2n -u)

if [ -n "$found" ]; then
  echo "check-words: comments that name source documents or a work plan (say what the code does today):"
  printf '%s\n' "$found" | sed 's/:+\t/: (wrapped) /; s/\t/ /'
  exit 1
fi
echo "check-words: ${#files[@]} files clean"
