#!/usr/bin/env bash
# Checks that the program works installed and packaged, away from the source tree: copies the tracked
# files to a temporary folder, builds the program alone there (Release), installs it to a temporary prefix
# and makes the Debian package, removes the copy, then runs the installed program from another folder, and
# the same for the package's files unpacked with dpkg-deb -x (put somewhere else than the package says).
# Also checks the package's Depends field names the libraries the program links.
# Usage: check-install.sh [JOBS] [KEEP_DIR]   (the package is not installed: that would change the machine;
# it is copied to KEEP_DIR when one is named)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${1:-$(nproc)}"
keep="${2:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/salvo-install-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-install: $*" >&2
    exit 1
}

copy="$work/source"
mkdir -p "$copy"
# The checkout's files as they are in the working tree: tracked ones with their edits, and new ones not
# ignored (what the next commit would hold); outside a checkout, everything but the build folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$copy"
else
    (cd "$root" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$copy"
fi

# Only the program is built; installing and packaging then need nothing else built.
cmake -S "$copy" -B "$copy/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSALVO_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$work/configure.log" || { cat "$work/configure.log"; fail "configure failed"; }
cmake --build "$copy/build" --target salvo -j "$jobs" >"$work/build.log" || { tail -50 "$work/build.log"; fail "build failed"; }
built=$SECONDS
cmake --install "$copy/build" --prefix "$work/prefix" >"$work/install.log"
(cd "$copy/build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$(ls "$copy"/build/salvo_*.deb)"
mv "$deb" "$work/"
deb="$work/$(basename "$deb")"
rm -rf "$copy"
echo "check-install: built in ${built} s, installed and packaged in $((SECONDS - built)) s"

for f in bin/salvo share/salvo/content/build.json share/doc/salvo/README.md; do
    [ -e "$work/prefix/$f" ] || fail "the install lacks $f"
done
# The source tree's folder has no business in the program: it is gone now, and on a player's machine.
if grep -aqF "$copy/content" "$work/prefix/bin/salvo"; then
    fail "the installed program names the source tree's content folder $copy/content"
fi

# Runs the program at $1 from a folder of its own, with no SALVO_CONTENT, as a player would.
check_program() {
    local program="$1" where="$2" elsewhere="$work/elsewhere"
    mkdir -p "$elsewhere"
    (
        cd "$elsewhere"
        unset SALVO_CONTENT
        "$program" --version >"$work/version.txt" || fail "$where: salvo --version failed"
        grep -q '^salvo [0-9]' "$work/version.txt" || fail "$where: --version gave: $(cat "$work/version.txt")"
        "$program" play --help | grep -q "here: .*(installed)" || fail "$where: play --help shows no installed folder"
        "$program" play GamePlay_1 --frames 60 --store "" >"$work/play.txt" 2>"$work/play.err" ||
            { cat "$work/play.err"; fail "$where: play GamePlay_1 failed"; }
        grep -q '^scene GamePlay_1 .*| frames 60 |' "$work/play.txt" || fail "$where: play gave: $(cat "$work/play.txt")"
        "$program" validate >"$work/validate.txt" || { cat "$work/validate.txt"; fail "$where: validate failed"; }
        grep -q '^ok: ' "$work/validate.txt" || fail "$where: validate gave: $(cat "$work/validate.txt")"
    )
    echo "check-install: $where: $(head -1 "$work/version.txt"); $(cat "$work/play.txt" | head -1); $(cat "$work/validate.txt")"
}

check_program "$work/prefix/bin/salvo" "installed to $work/prefix"

depends="$(dpkg-deb -f "$deb" Depends)"
# Debian's names: Bullet's libraries are in libbullet3.*, Recast's and Detour's in librecast1.
for lib in libbullet librecast libsqlite3 libcurl libstdc++6 libc6; do
    grep -qi "$lib" <<<"$depends" || fail "the package's Depends lacks $lib: $depends"
done
echo "check-install: $(basename "$deb") Depends: $depends"
dpkg-deb -x "$deb" "$work/unpacked"
check_program "$work/unpacked/usr/bin/salvo" "unpacked from $(basename "$deb")"
if [ -n "$keep" ]; then
    cp "$deb" "$keep/"
fi
