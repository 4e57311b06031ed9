#!/usr/bin/env bash
# An installation holds the programs, the manual pages, the documentation
# with the example board and the editor files, and nothing else; the pages
# are gzipped without a name or time stamp and name the documentation
# directory of the prefix they were installed under; the installed programs
# show the project's version and compile and decompile the example board
# copied from the installed documentation.
# Usage: install_test.sh CMAKE BUILD_DIR VERSION
set -euo pipefail
cmake=$1
build=$2
version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null

# Every file and directory with its permissions, directories with a slash.
actual=$(cd "$root" && find . -mindepth 1 \( -type d -printf '%m %P/\n' \) -o -printf '%m %P\n' |
  LC_ALL=C sort -k2)
expected="755 usr/
755 usr/bin/
755 usr/bin/unzent
755 usr/bin/zent
755 usr/share/
755 usr/share/doc/
755 usr/share/doc/zent/
644 usr/share/doc/zent/README.md
644 usr/share/doc/zent/changelog.gz
644 usr/share/doc/zent/copyright
755 usr/share/doc/zent/docs/
644 usr/share/doc/zent/docs/editors.md
644 usr/share/doc/zent/docs/example-page.png
644 usr/share/doc/zent/docs/example-tree.svg
644 usr/share/doc/zent/docs/guide.md
755 usr/share/doc/zent/examples/
755 usr/share/doc/zent/examples/bbs/
644 usr/share/doc/zent/examples/bbs/CONFIG.BBS
644 usr/share/doc/zent/examples/bbs/DEFAULTS.ZNT
644 usr/share/doc/zent/examples/bbs/MACROS.ZNT
644 usr/share/doc/zent/examples/bbs/MENUS.ZNT
755 usr/share/doc/zent/examples/bbs/MENUS/
644 usr/share/doc/zent/examples/bbs/MENUS/README.TXT
755 usr/share/man/
755 usr/share/man/man1/
644 usr/share/man/man1/unzent.1.gz
644 usr/share/man/man1/zent.1.gz
755 usr/share/man/man5/
644 usr/share/man/man5/zent.5.gz
755 usr/share/nvim/
755 usr/share/nvim/site/
755 usr/share/nvim/site/ftdetect/
644 usr/share/nvim/site/ftdetect/zent.vim
755 usr/share/nvim/site/syntax/
644 usr/share/nvim/site/syntax/zent.vim
755 usr/share/vim/
755 usr/share/vim/vimfiles/
755 usr/share/vim/vimfiles/ftdetect/
644 usr/share/vim/vimfiles/ftdetect/zent.vim
755 usr/share/vim/vimfiles/syntax/
644 usr/share/vim/vimfiles/syntax/zent.vim"
if [[ $actual != "$expected" ]]; then
  echo "the installed tree differs from the expected one (< expected, > installed):"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

bin=$root/usr/bin
[[ $("$bin/zent" --version) == "zent $version" ]] || { echo "zent --version: $("$bin/zent" --version)"; exit 1; }
[[ $("$bin/unzent" --version) == "unzent $version" ]] || { echo "unzent --version: $("$bin/unzent" --version)"; exit 1; }
# The pages carry the version too, not the placeholder of their source, and
# the documentation directory of the prefix; gzip -9n leaves no name and a
# time stamp of 0 in the header (bytes 4 to 7), flags byte 3 without FNAME.
for page in man1/zent.1 man1/unzent.1 man5/zent.5; do
  gz=$root/usr/share/man/$page.gz
  [[ $(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ') == 0000000000 ]] || { echo "$page.gz has a name or a time stamp"; exit 1; }
  text=$(gzip -dc "$gz")
  grep -q "zent $version" <<<"$text" || { echo "$page does not name version $version"; exit 1; }
  grep -q '/usr/share/doc/zent/' <<<"$text" || { echo "$page does not name /usr/share/doc/zent"; exit 1; }
  ! grep -qE '@[A-Z_]+@' <<<"$text" || { echo "$page keeps a placeholder"; exit 1; }
done
# changelog.gz is CHANGELOG.md as a Debian changelog, the newest version first.
[[ $(gzip -dc "$root/usr/share/doc/zent/changelog.gz" | head -1) == "zent ($version) unstable; urgency=medium" ]] ||
  { echo "changelog.gz does not start with the entry of $version"; exit 1; }
other=$scratch/other
DESTDIR=$other "$cmake" --install "$build" --prefix /opt/zent >/dev/null
gzip -dc "$other/opt/zent/share/man/man1/zent.1.gz" | grep -q '^\.I /opt/zent/share/doc/zent/examples/bbs$' ||
  { echo "zent.1 installed under /opt/zent does not name /opt/zent/share/doc/zent"; exit 1; }

# The example board: five menus of 7, 6, 6, 5 and 5 records of 167 bytes.
board=$scratch/board
cp -r "$root/usr/share/doc/zent/examples/bbs" "$board"
(cd "$board" && "$bin/zent" >"$scratch/zent.out") || { cat "$scratch/zent.out"; echo "zent failed"; exit 1; }
sizes=$(cd "$board/MENUS" && for f in *.MNU; do echo "$f $(wc -c <"$f")"; done)
expected_sizes="DOORS.MNU 835
FILES.MNU 1002
MESSAGES.MNU 1002
SYSOP.MNU 835
TOP.MNU 1169"
[[ $sizes == "$expected_sizes" ]] || { echo "menu files:"; echo "$sizes"; exit 1; }
[[ ! -e $board/MENUS.DAT ]] || { echo "MENUS.DAT left behind"; exit 1; }
# TOP's header text: its length byte at offset 7, then the characters.
cmp -s <(head -c 35 "$board/MENUS/TOP.MNU" | tail -c 28) <(printf '\033Starlight BBS  -  Main Menu') ||
  { echo "TOP.MNU does not hold the header text of the example's main menu"; exit 1; }

(cd "$board" && "$bin/unzent" >"$scratch/unzent.out") || { cat "$scratch/unzent.out"; echo "unzent failed"; exit 1; }
blocks=$(tr -d '\r' <"$board/MENUS.ZNT" | sed -n 's/^MENU: //p' | tr '\n' ' ')
[[ $blocks == "TOP MESSAGES FILES DOORS SYSOP " ]] || { echo "MENUS.ZNT blocks: $blocks"; exit 1; }
