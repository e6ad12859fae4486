#!/usr/bin/env bash
# Installs a built tree the two ways a user or packager does and checks the layout the README
# describes, then has the test host load the installed plug-ins.
#
#   cmake --install <build> --prefix <tmp>
#       <tmp>/bin/Orvelle, <tmp>/share/applications/orvelle.desktop, <tmp>/share/doc/orvelle/README.md,
#       <tmp>/lib/vst3/Orvelle.vst3, <tmp>/lib/vst/libOrvelle.so,
#       <tmp>/share/orvelle/ (the factory content the build made, without its stamps)
#   DESTDIR=<stage> cmake --install <build>            (the prefix the tree was configured with)
#       for the default prefix ~/.local: the plug-ins under ~/.vst3 and ~/.vst, the program in
#       ~/.local/bin; for another prefix the layout above, under it. Everything inside <stage>.
#
# Each install puts exactly these files down (the bundle's contents identical to the built
# bundle's) and records every one of them in install_manifest.txt. The host test then runs
# against the copies in <tmp>.
#
# Usage: InstallCheck.sh <build folder> <test_plugin executable>
set -euo pipefail

build="$1"
host_test="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/orvelle-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() { echo "install check: $*" >&2; exit 1; }

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

build_type="$(cache_value CMAKE_BUILD_TYPE)"
artefacts="$build/src/plugin/Orvelle_artefacts/$build_type"
[ -d "$artefacts/VST3/Orvelle.vst3" ] || fail "no built bundle in $artefacts"

# check_layout <folder holding everything installed> <stage (DESTDIR)> <prefix> <vst3 folder> <vst2 folder>
check_layout() {
    local root="$1" stage="$2" prefix="$3" vst3="$4" vst2="$5"
    local bundle="$stage$vst3/Orvelle.vst3"

    [ -x "$stage$prefix/bin/Orvelle" ] || fail "no program at $prefix/bin/Orvelle"
    cmp -s "$stage$prefix/bin/Orvelle" "$artefacts/Standalone/Orvelle" || fail "$prefix/bin/Orvelle is not the built program"
    [ -f "$stage$vst2/libOrvelle.so" ] || fail "no VST2 library in $vst2"
    cmp -s "$stage$vst2/libOrvelle.so" "$artefacts/VST/libOrvelle.so" || fail "$vst2/libOrvelle.so is not the built library"
    diff -r "$artefacts/VST3/Orvelle.vst3" "$bundle" >/dev/null || fail "$vst3/Orvelle.vst3 differs from the built bundle"
    ls "$bundle"/Contents/*-linux/Orvelle.so >/dev/null 2>&1 || fail "the bundle holds no Linux binary"

    local desktop="$stage$prefix/share/applications/orvelle.desktop"
    [ -f "$desktop" ] || fail "no desktop entry at $prefix/share/applications/orvelle.desktop"
    grep -qxF "Exec=$prefix/bin/Orvelle" "$desktop" || fail "the desktop entry does not start $prefix/bin/Orvelle: $(grep ^Exec= "$desktop")"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
    fi

    local guide="$stage$prefix/share/doc/orvelle/README.md"
    [ -f "$guide" ] || fail "no guide (the README) at $prefix/share/doc/orvelle/README.md"
    cmp -s "$guide" "$build/share/doc/orvelle/README.md" \
        || fail "the guide at $prefix/share/doc/orvelle/README.md is not the build's copy of README.md (changed since the last build?)"

    # The factory content, as the content step made it, less its hidden stamps.
    local content="$stage$prefix/share/orvelle" built_content="$build/share/orvelle"
    if [ -f "$built_content/content.xml" ]; then
        diff -r -x '.*' "$built_content" "$content" >/dev/null || fail "$prefix/share/orvelle differs from the built content"
    fi

    # Nothing else was put down, and the manifest (what an uninstall removes) lists it all.
    local expected found manifest
    expected="$( { echo "$stage$prefix/bin/Orvelle"; echo "$desktop"; echo "$guide"; echo "$stage$vst2/libOrvelle.so"
                   find "$bundle" -type f
                   [ -d "$content" ] && find "$content" -type f; } | sort)"
    found="$(find "$root" -type f | sort)"
    [ "$found" = "$expected" ] || fail "installed files differ from the expected ones:"$'\n'"$(diff <(echo "$expected") <(echo "$found") || true)"
    # (The manifest names the files as installed, without DESTDIR.)
    manifest="$(sed "s|^|$stage|" "$build/install_manifest.txt" | sort)"
    [ "$manifest" = "$expected" ] || fail "install_manifest.txt differs from the installed files:"$'\n'"$(diff <(echo "$expected") <(echo "$manifest") || true)"
}

# 1. Into a chosen prefix.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_layout "$prefix" "" "$prefix" "$prefix/lib/vst3" "$prefix/lib/vst"

# 2. The configured prefix, staged.
configured="$(cache_value CMAKE_INSTALL_PREFIX)"
user_home="$(cache_value ORVELLE_INSTALL_USER_HOME)"
vst3="$(cache_value ORVELLE_INSTALL_VST3_DIR)"
vst2="$(cache_value ORVELLE_INSTALL_VST2_DIR)"
if [ "$configured" = "$user_home/.local" ]; then
    : "${vst3:=$user_home/.vst3}" "${vst2:=$user_home/.vst}"
else
    : "${vst3:=$configured/lib/vst3}" "${vst2:=$configured/lib/vst}"
fi
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" >/dev/null
check_layout "$stage" "$stage" "$configured" "$vst3" "$vst2"

# 3. A host loads the installed plug-ins.
ORVELLE_TEST_VST3_PATH="$prefix/lib/vst3/Orvelle.vst3" ORVELLE_TEST_VST2_PATH="$prefix/lib/vst/libOrvelle.so" \
    "$host_test" --gtest_brief=1
