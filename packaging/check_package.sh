#!/usr/bin/env bash
# Builds the Debian package from a configured and built build directory and checks it: the file
# list, the dependencies that dpkg-shlibdeps found, the desktop entry and the AppStream metainfo
# (desktop-file-validate, appstreamcli), the manual pages, and lintian's verdict.
#   check_package.sh CPACK-CONFIG WORK-DIR VERSION
set -euo pipefail
config=$1 work=$2 version=$3
source_dir=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "package: $*" >&2
    exit 1
}
# A validator that CI installs (scripts/install-deps.sh) may be missing on a developer's machine.
have() {
    command -v "$1" >/dev/null || {
        echo "package: $1 is not installed, so that check is skipped (scripts/install-deps.sh adds it)"
        return 1
    }
}

rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$config" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb="$work/kestrava_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$work")"

# Every file the package must hold, and nothing under a build or home path.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | sort >"$work/files"
expected=(
    /usr/bin/kestrava
    /usr/bin/kestrava-cli
    /usr/share/applications/app.kestrava.Kestrava.desktop
    /usr/share/metainfo/app.kestrava.Kestrava.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/kestrava.svg
    /usr/share/man/man1/kestrava.1.gz
    /usr/share/man/man1/kestrava-cli.1.gz
    /usr/share/bash-completion/completions/kestrava-cli
    /usr/share/doc/kestrava/copyright
    /usr/share/doc/kestrava/changelog.gz
)
for file in "${expected[@]}"; do
    grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
if grep -v -e '^/usr$' -e '^/usr/bin' -e '^/usr/share' "$work/files"; then
    fail "the package holds files outside /usr/bin and /usr/share (above)"
fi

# Dependencies come from the binaries; a hand-written or empty list would miss these.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6core6 libc6 libstdc++6; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = kestrava ] || fail "the package is not named kestrava"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
for field in Maintainer Section Homepage Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the control file has no $field"
done

# The release history and the changelog name this version.
grep -q "<release version=\"$version\"" "$source_dir/app.kestrava.Kestrava.metainfo.xml" ||
    fail "the metainfo lists no release $version"
head -n 1 "$source_dir/changelog" | grep -q "^kestrava ($version)" ||
    fail "the changelog does not start with version $version"

root="$work/root"
dpkg-deb -x "$deb" "$root"
entry="$root/usr/share/applications/app.kestrava.Kestrava.desktop"
if have desktop-file-validate; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
fi
grep -qx 'MimeType=inode/directory;' "$entry" ||
    fail "the desktop entry does not offer the window for folders"
grep -qx 'Exec=kestrava %f' "$entry" || fail "the desktop entry does not hand the window a folder"

# Installing offers the window under "Open with" for folders but leaves the default as it was.
# A stand-in desktop: a file manager that its desktop names the default for folders, as Debian's
# desktops do, in a data directory of its own; the package's applications go in beside it and the
# MIME cache is rebuilt, as dpkg's trigger does on installing.
if have xdg-mime && have update-desktop-database; then
    desktop="$work/desktop"
    apps="$desktop/share/applications"
    mkdir -p "$apps" "$desktop/config" "$desktop/home"
    printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=Files' 'Exec=true %U' \
        'MimeType=inode/directory;' >"$apps/x-files.desktop"
    printf '%s\n' '[Default Applications]' 'inode/directory=x-files.desktop' \
        >"$apps/x-test-mimeapps.list"
    folder_handler() {
        update-desktop-database "$apps"
        env -i PATH="$PATH" HOME="$desktop/home" XDG_CURRENT_DESKTOP=X-Test \
            XDG_CONFIG_HOME="$desktop/config" XDG_CONFIG_DIRS="$desktop/config" \
            XDG_DATA_HOME="$desktop/home" XDG_DATA_DIRS="$desktop/share" \
            xdg-mime query default inode/directory
    }
    before=$(folder_handler)
    cp -r "$root/usr/share/applications/." "$apps/"
    after=$(folder_handler)
    [ "$before" = "$after" ] ||
        fail "installing made $after the default for folders instead of $before"
    grep -q '^inode/directory=.*app\.kestrava\.Kestrava\.desktop' "$apps/mimeinfo.cache" ||
        fail "the MIME cache does not offer the window for folders"
fi
# Nor could a list of associations or a maintainer script make it the default.
if grep -e 'mimeapps\.list$' -e 'defaults\.list$' "$work/files"; then
    fail "the package holds a list of default applications (above)"
fi
dpkg-deb -e "$deb" "$work/control"
scripts=$(ls "$work/control" | grep -E '^(pre|post)(inst|rm)$' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

# MIT throughout: the Debian copyright file and the metainfo.
grep -qx 'License: MIT' "$root/usr/share/doc/kestrava/copyright" ||
    fail "the copyright file does not license the package under MIT"
grep -q '<project_license>MIT</project_license>' \
    "$root/usr/share/metainfo/app.kestrava.Kestrava.metainfo.xml" ||
    fail "the metainfo does not name MIT as the project's licence"
if have appstreamcli; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/app.kestrava.Kestrava.metainfo.xml" ||
        fail "appstreamcli rejects the metainfo"
fi
bash -n "$root/usr/share/bash-completion/completions/kestrava-cli" ||
    fail "the bash completion is not valid bash"
if have man; then
    for page in "$root"/usr/share/man/man1/*.1.gz; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    done
fi
if have lintian; then
    lintian --fail-on error "$deb" || fail "lintian finds errors (above)"
fi
echo "package: $(basename "$deb") holds ${#expected[@]} expected files; Depends: $depends"
