#!/usr/bin/env bash
# Builds the Debian package from a configured and built folder (default: build), checks it with
# lintian, validates its desktop entry and AppStream metainfo, unpacks it into a scratch folder
# and runs the packaged programs from there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

rm -f "$build"/varnel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/varnel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one package in $build" >&2; exit 1; }
deb=${debs[0]}
echo "-- $(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
echo "-- Suggests: $(dpkg-deb -f "$deb" Suggests)"

# Errors fail the check; warnings and the rest are shown. (lintian warns when run as root.)
lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"

expected=(
  usr/bin/varnel
  usr/bin/varnel-cli
  usr/share/applications/org.varnel.Varnel.desktop
  usr/share/metainfo/org.varnel.Varnel.metainfo.xml
  usr/share/man/man1/varnel.1.gz
  usr/share/man/man1/varnel-cli.1.gz
  usr/share/bash-completion/completions/varnel-cli
  usr/share/doc/varnel/copyright
  usr/share/doc/varnel/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/org.varnel.Varnel.png")
done
for file in "${expected[@]}"; do
  [ -f "$scratch/$file" ] || { echo "the package lacks /$file" >&2; exit 1; }
done

desktop-file-validate "$scratch/usr/share/applications/org.varnel.Varnel.desktop"
appstreamcli validate --no-net "$scratch/usr/share/metainfo/org.varnel.Varnel.metainfo.xml"

# The packaged programs run from where they were unpacked: the command line lists the catalogue,
# and the window, given no display, says so and ends with 1 (it found all its libraries).
listing=$("$scratch/usr/bin/varnel-cli" list)
grep -q 'aes-256-gcm' <<<"$listing" || { echo "packaged varnel-cli list shows no catalogue" >&2; exit 1; }
# With the suggested vector package installed (the test command installs it), the packaged
# program checks itself against it.
total=$("$scratch/usr/bin/varnel-cli" check | tail -n 1)
[[ $total == *" passed, 0 failed" ]] || { echo "packaged varnel-cli check: $total" >&2; exit 1; }
set +e
message=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$scratch/usr/bin/varnel" 2>&1)
status=$?
set -e
if [ $status -ne 1 ] || ! grep -q 'cannot open a display' <<<"$message"; then
  echo "packaged varnel did not start as expected (exit $status): $message" >&2
  exit 1
fi
echo "package checked: $(dpkg-deb -c "$deb" | grep -vc '/$') files"
