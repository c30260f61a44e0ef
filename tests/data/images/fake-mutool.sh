#!/bin/sh
# Stands in for the converter in tests. Expects: draw -q -N -F png -r DPI -o OUT -- DOCUMENT 1
# FAKE_MUTOOL_MODE chooses what happens:
#   copy  - copy FAKE_MUTOOL_PNG to OUT, exit 0
#   fail  - complain on stderr, exit 3
#   empty - leave an empty OUT, exit 0
#   none  - write nothing, exit 0
#   hang  - sleep until killed
# FAKE_MUTOOL_ARGS, when set, names a file that receives the arguments, one a line.
if [ -n "$FAKE_MUTOOL_ARGS" ]; then
    : > "$FAKE_MUTOOL_ARGS"
    for a in "$@"; do printf '%s\n' "$a" >> "$FAKE_MUTOOL_ARGS"; done
fi
out=""
while [ $# -gt 0 ]; do
    case "$1" in
        -o) shift; out="$1" ;;
        --) break ;;
    esac
    shift
done
case "$FAKE_MUTOOL_MODE" in
    copy) cp "$FAKE_MUTOOL_PNG" "$out" ;;
    fail) echo "error: cannot open document" >&2; exit 3 ;;
    empty) : > "$out" ;;
    none) ;;
    hang) exec sleep 60 ;;
    *) echo "unknown mode" >&2; exit 2 ;;
esac
exit 0
