#!/usr/bin/env bash
# End to end: makes the Debian packages from a built tree with cpack,
# unpacks the programs' two into scratch roots and uses what they install:
# the converter on a small file, the manual pages, the completion, the
# desktop entry, the AppStream metainfo and the desktop program itself; then
# installs the library's three and uses them (library_test.sh).
#
# usage: package_test.sh BUILD_DIR
set -uo pipefail

build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...: the command succeeds
    local what=$1; shift
    "$@" >"$scratch/out" 2>&1 || { fail "$what"; sed 's/^/    /' "$scratch/out" >&2; }
}

# --- the packages -----------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 &&
    for variant in convert lib dev python; do
        cpack -G DEB -D ZELMORA_PACKAGE=$variant -B "$scratch/deb" >>"$scratch/cpack.log" 2>&1 || exit 1
    done) ||
    { cat "$scratch/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }

full=$(ls "$scratch"/deb/zelmora_*.deb 2>/dev/null)
cli=$(ls "$scratch"/deb/zelmora-convert_*.deb 2>/dev/null)
[ -f "$full" ] && [ -f "$cli" ] || { ls "$scratch/deb" >&2; echo "FAIL: expected one zelmora_*.deb and one zelmora-convert_*.deb" >&2; exit 1; }

field() { dpkg-deb -f "$1" "$2"; }
version=$(field "$full" Version)
depends=$(field "$full" Depends)
cli_depends=$(field "$cli" Depends)
case $depends in *libqt6widgets6*) ;; *) fail "zelmora depends on Qt Widgets: $depends" ;; esac
case $depends in *qt6-qpa-plugins*) ;; *) fail "zelmora depends on the Qt platform plugins: $depends" ;; esac
case $cli_depends in *libstdc++6*) ;; *) fail "zelmora-convert has its dependencies computed: $cli_depends" ;; esac
case $cli_depends in *qt6*) fail "zelmora-convert needs no Qt: $cli_depends" ;; esac
[ "$(field "$cli" Version)" = "$version" ] || fail "both packages have version $version"
# The metainfo's newest release is the version being packaged.
release=$(grep -o '<release version="[^"]*"' "$source_dir/resources/zelmora.metainfo.xml" | head -1 | cut -d'"' -f2)
[ "${version%-*}" = "$release" ] || fail "metainfo names release $release, the package is $version"

# apt finds every dependency, as on a machine where nothing is installed yet
# (an empty package status); that needs apt's package lists.
if command -v apt-get >/dev/null && compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    : >"$scratch/empty-status"
    for package in "$full" "$cli"; do
        check "apt can install $(basename "$package") on a fresh machine" \
            apt-get -o Dir::State::status="$scratch/empty-status" install -s "$package"
    done
    check "apt can install the library's packages on a fresh machine" \
        apt-get -o Dir::State::status="$scratch/empty-status" install -s "$scratch"/deb/{libzelmora1,libzelmora-dev,python3-zelmora}_*.deb
else
    echo "note: no apt package lists; dependencies of the packages not resolved" >&2
fi

# --- what zelmora installs ----------------------------------------------------
root=$scratch/root
dpkg -x "$full" "$root"
for file in \
    usr/bin/zelmora usr/bin/zelmora-convert \
    usr/share/man/man1/zelmora.1.gz usr/share/man/man1/zelmora-convert.1.gz \
    usr/share/bash-completion/completions/zelmora-convert \
    usr/share/applications/zelmora.desktop \
    usr/share/icons/hicolor/48x48/apps/zelmora.png \
    usr/share/icons/hicolor/128x128/apps/zelmora.png \
    usr/share/icons/hicolor/256x256/apps/zelmora.png \
    usr/share/metainfo/io.github.zelmora.Zelmora.metainfo.xml; do
    [ -f "$root/$file" ] || fail "zelmora installs /$file"
done

# The library's files are in its own packages only.
dpkg-deb -c "$full" | grep -E 'libzelmora|gconv|dist-packages' >&2 && fail "zelmora leaves the library to libzelmora1, libzelmora-dev and python3-zelmora"

# The converter: the word كتاب and " 1" in NAFITHA, to Windows-1256 and UTF-8.
convert=$root/usr/bin/zelmora-convert
printf '\xF4\xE0\xAB\xAC 1' >"$scratch/nafitha.txt"
[ "$("$convert" -f NAFITHA "$scratch/nafitha.txt" | od -An -tx1 | tr -d ' \n')" = dfcac7c82031 ] ||
    fail "installed zelmora-convert converts NAFITHA to Windows-1256"
[ "$("$convert" -f nafitha -t utf-8 <"$scratch/nafitha.txt")" = "كتاب 1" ] ||
    fail "installed zelmora-convert converts NAFITHA to UTF-8"

# Manual pages: they render, groff finds nothing wrong, and they say what matters.
for page in zelmora zelmora-convert; do
    man_file=$root/usr/share/man/man1/$page.1.gz
    MANWIDTH=80 man --warnings=all,mac -l "$man_file" >"$scratch/$page.txt" 2>"$scratch/$page.err" ||
        fail "man -l $page.1.gz"
    [ -s "$scratch/$page.err" ] && { fail "man -l $page.1.gz warns:"; sed 's/^/    /' "$scratch/$page.err" >&2; }
    grep -q '^NAME' "$scratch/$page.txt" || fail "$page(1) has a NAME section"
done
for text in -f,--from -t,--to -o,--output --beside -d,--output-dir --list --raw "Exit status" "SEE ALSO"; do
    grep -q -e "$text" "$scratch/zelmora-convert.txt" || fail "zelmora-convert(1) mentions $text"
done
# Each example stays on a line of its own.
grep -q '^ *zelmora-convert -f sakhr -t utf-8 old.txt | less$' "$scratch/zelmora-convert.txt" ||
    fail "zelmora-convert(1) keeps one example a line"

check "desktop-file-validate zelmora.desktop" desktop-file-validate "$root/usr/share/applications/zelmora.desktop"
# validate-tree also checks that the metainfo's desktop entry is installed.
check "appstreamcli validates the metainfo with its desktop entry" appstreamcli validate-tree --no-net "$root"

# The desktop program starts from where it is installed and keeps running.
if [ -x "$root/usr/bin/zelmora" ]; then
    (cd "$scratch" && HOME=$scratch XDG_CONFIG_HOME=$scratch/config QT_QPA_PLATFORM=offscreen \
        timeout 3 "$root/usr/bin/zelmora" >"$scratch/gui.log" 2>&1)
    status=$?
    [ $status -eq 124 ] || { fail "installed zelmora runs until stopped (exit $status)"; cat "$scratch/gui.log" >&2; }
fi

# --- bash completion, with the installed program ------------------------------
complete_words() { # complete_words WORD...: the completions of the last word
    (
        cd "$scratch/files" || exit 1
        PATH=$root/usr/bin:$PATH
        source "$root/usr/share/bash-completion/completions/zelmora-convert"
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _zelmora_convert
        printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
    )
}
mkdir -p "$scratch/files/letters" && touch "$scratch/files/letter.txt" "$scratch/files/list.dbf"
while IFS='|' read -r words expected; do
    read -r -a argv <<<"$words"
    [[ $words == *' ' ]] && argv+=("")
    actual=$(complete_words "${argv[@]}")
    [ "$actual" = "$expected" ] || fail "completing '$words': got '$actual', expected '$expected'"
done <<'CASES'
zelmora-convert -f naf|NAFITHA
zelmora-convert --from AW|AWORD
zelmora-convert --from = sa|SAKHR
zelmora-convert -t u|utf-8
zelmora-convert --out|--output --output-dir
zelmora-convert -f IBM --b|--beside
zelmora-convert -f IBM l|letter.txt letters list.dbf
zelmora-convert -f IBM -d l|letters
zelmora-convert -f IBM -o letter|letter.txt letters
CASES
# Every code page of --list and every option of --help is offered.
all_names=$(complete_words zelmora-convert -f "")
for name in WINDOWS NAFITHA SAKHR ADOS IBM APTEC ASMO406 AWORD; do
    [[ " $all_names " == *" $name "* ]] || fail "completion offers $name (got: $all_names)"
done
all_options=$(complete_words zelmora-convert -)
for option in -h --help --version -f --from -t --to -o --output --beside -d --output-dir --list --raw; do
    [[ " $all_options " == *" $option "* ]] || fail "completion offers $option (got: $all_options)"
done

# --- zelmora-convert alone ------------------------------------------------------
cli_root=$scratch/cli-root
dpkg -x "$cli" "$cli_root"
(cd "$cli_root" && find . -type f | sort) >"$scratch/cli-files"
cat >"$scratch/cli-expected" <<'FILES'
./usr/bin/zelmora-convert
./usr/share/bash-completion/completions/zelmora-convert
./usr/share/man/man1/zelmora-convert.1.gz
FILES
diff -u "$scratch/cli-expected" "$scratch/cli-files" >&2 || fail "zelmora-convert installs the tool, its page and its completion, nothing else"
[ "$("$cli_root/usr/bin/zelmora-convert" -f 1 "$scratch/nafitha.txt" | od -An -tx1 | tr -d ' \n')" = dfcac7c82031 ] ||
    fail "zelmora-convert alone converts"

# --- either package replaces the other, in a scratch dpkg database ---------------
dpkg_root=$scratch/dpkg-root
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates"
touch "$dpkg_root/var/lib/dpkg/status"
in_root() {
    local force=--force-depends
    [ "$(id -u)" -eq 0 ] || force=$force,not-root
    dpkg --root="$dpkg_root" --log=/dev/null "$force" "$@"
}
installed() { in_root -l 2>/dev/null | awk '$1 == "ii" { print $2 }' | tr '\n' ' '; }
for package in "$cli" "$full" "$cli"; do
    name=$(field "$package" Package)
    check "dpkg installs $name over the other" in_root -i "$package"
    [ "$(installed)" = "$name " ] || fail "after installing $name: installed '$(installed)'"
    [ -x "$dpkg_root/usr/bin/zelmora-convert" ] || fail "after installing $name: /usr/bin/zelmora-convert"
done

# --- the library's packages, installed: C, iconv, Python, databases, parallel ----------
bash "$source_dir/tests/package/library_test.sh" "$scratch/deb" "$cli_root/usr/bin/zelmora-convert" ||
    fail "the library's packages (tests/package/library_test.sh)"

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package test: $(basename "$full"), $(basename "$cli") and the library's packages install and work"
