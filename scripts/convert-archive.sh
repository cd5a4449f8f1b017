#!/usr/bin/env bash
# Converts every file named in a list with zelmora-convert, spread by GNU
# parallel over this machine's cores or over several machines, into a mirror
# of their folders. zelmora-convert is a stateless filter of one file at a
# time, so the files may go anywhere in any order; a job log records each
# finished file, and running the same command again (after a crash, a
# Ctrl-C, or with failed files fixed) converts only those not yet done.
#
# usage: convert-archive.sh [options] LIST OUT_DIR
#   LIST          file names, one a line (or NUL-separated with -0), relative
#                 to the current folder; "-" reads standard input
#   OUT_DIR       where the copies go, each at its own relative path
#   -f PAGE       the code page (default: auto, detected for each file)
#   -t TARGET     cp1256 (default) or utf-8
#   -j JOBS       jobs at once on each machine (default: one per core)
#   -S LOGINS     machines to run on, as parallel's --sshlogin: ":" is this
#                 one, "8/user@host" eight jobs on host; each needs
#                 zelmora-convert and the same paths (a shared file system)
#   -l JOBLOG     the job log (default: OUT_DIR/.zelmora-joblog)
#   -0            LIST is NUL-separated
#
# A dBASE table's memo file (.dbt, .fpt) goes along with its table, so it
# is skipped when the table is in the same folder. Exit status: 0 when every
# file converted, else the number of failed files (at most 101, parallel's).
set -euo pipefail

page=auto
target=cp1256
jobs=100%
logins=
joblog=
null=
while getopts 'f:t:j:S:l:0h' option; do
    case $option in
    f) page=$OPTARG ;;
    t) target=$OPTARG ;;
    j) jobs=$OPTARG ;;
    S) logins=$OPTARG ;;
    l) joblog=$OPTARG ;;
    0) null=-0 ;;
    h) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: convert-archive.sh [-f PAGE] [-t TARGET] [-j JOBS] [-S LOGINS] [-l JOBLOG] [-0] LIST OUT_DIR" >&2
       exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { echo "convert-archive.sh: give a LIST and an OUT_DIR (-h for help)" >&2; exit 2; }
list=$1
out=$2
command -v parallel >/dev/null || { echo "convert-archive.sh: GNU parallel is not installed" >&2; exit 2; }
command -v zelmora-convert >/dev/null || { echo "convert-archive.sh: zelmora-convert is not on PATH" >&2; exit 2; }
[ "$list" = - ] || [ -r "$list" ] || { echo "convert-archive.sh: $list: cannot read the list" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
joblog=${joblog:-$out/.zelmora-joblog}

# One file: its copy into the mirrored folder under its own name (-d takes
# a table's memo file along); a memo file beside its table is the table's.
convert_one() {
    local file=$1 page=$2 target=$3 out=$4
    case ${file,,} in
    *.dbt | *.fpt)
        local base=${file%.*}
        compgen -G "$base.[dD][bB][fF]" >/dev/null && return 0 ;;
    esac
    local folder
    folder=$(dirname -- "$file")
    mkdir -p -- "$out/$folder" && zelmora-convert -f "$page" -t "$target" -d "$out/$folder" -- "$file"
}
export -f convert_one

where=()
[ -n "$logins" ] && where=(--sshlogin "$logins" --workdir "$PWD" --env convert_one)
# --resume-failed: a file already logged as done is skipped, a failed one runs again.
parallel $null --jobs "$jobs" "${where[@]}" --joblog "$joblog" --resume-failed --halt never \
    convert_one {} "$page" "$target" "$out" :::: "$list"
