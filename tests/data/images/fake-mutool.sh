#!/bin/sh
# Stands in for the converter in tests. Expects:
# draw -q -N -B 1000 -F png -r DPI -w 6000 -h 6000 -o OUT -- DOCUMENT 1
# FAKE_MUTOOL_MODE chooses what happens:
#   copy  - copy FAKE_MUTOOL_PNG to OUT, exit 0
#   fail  - complain on stderr, exit 3
#   empty - leave an empty OUT, exit 0
#   none  - write nothing, exit 0
#   hang  - sleep until killed
#   hang-group - start a helper that sleeps, write its id to FAKE_MUTOOL_CHILD, wait for it
#   flood - write FAKE_MUTOOL_FLOOD_MB megabytes of noise to stderr, then last words; exit 1
#   password - complain that the document needs a password, then a general line; exit 1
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
    hang-group) sleep 60 & echo $! > "$FAKE_MUTOOL_CHILD"; wait ;;
    flood)
        yes "warning: noise noise noise noise noise noise noise noise noise noise" \
            | head -c $((FAKE_MUTOOL_FLOOD_MB * 1048576)) >&2
        echo "error: last words" >&2
        exit 1 ;;
    password)
        echo "error: cannot authenticate password: document" >&2
        echo "error: cannot draw 'document'" >&2
        exit 1 ;;
    *) echo "unknown mode" >&2; exit 2 ;;
esac
exit 0
