#!/bin/sh
# Runs zelmora-convert (the first argument) with the remaining arguments and
# shapes its --help for help2man: each example line becomes a paragraph of its
# own (help2man would fill them into one), with single spaces so that no
# example is taken for an option and its description.
program=$1
shift
"$program" "$@" | awk '
    /^Examples:$/ { examples = 1 }
    /^$/ { examples = 0 }
    examples && /^  [^ ]/ {
        line = substr($0, 3)
        gsub(/  +/, " ", line)
        print "  " line
        print ""
        next
    }
    { print }'
