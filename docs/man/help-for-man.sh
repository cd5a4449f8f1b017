#!/bin/sh
# Runs zelmora-convert (the first argument) with the remaining arguments and
# sets each example line of its --help apart, so that help2man keeps one
# example a line instead of filling them into a paragraph.
program=$1
shift
"$program" "$@" | awk '
    /^Examples:$/ { examples = 1 }
    /^$/ { examples = 0 }
    examples && /^  [^ ]/ { print; print ""; next }
    { print }'
