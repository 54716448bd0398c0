#!/usr/bin/env bash
# The Debian package end to end: cpack builds korvalen_<version>_amd64.deb,
# lintian finds no errors, dpkg -i installs it, the installed program starts as
# the menu entry's Exec line says from an empty directory under /tmp and shows
# its picture, and dpkg -r removes every file it brought.
# Usage: debian_package_test.sh BUILD_DIR OUT_DIR VERSION INSTALLED_PROGRAM_TEST
set -euo pipefail
build=$1 out=$2 version=$3 program_test=$4
skip=77

rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb=$out/korvalen_${version}_amd64.deb
[ -f "$deb" ] || { echo "no $deb; cpack made: $(ls "$out")"; exit 1; }
dpkg-deb --field "$deb" Package Version Section Maintainer Depends

echo "== lintian"
lintian_status=0
lintian --fail-on error --display-info "$deb" >"$out/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$out/lintian.log" || true
[ $lintian_status -eq 0 ] || { echo "lintian reports errors ($lintian_status)"; exit 1; }
echo "lintian: no errors"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root (dpkg -i); built and checked it only"
  exit $skip
fi
# Runs of the suite side by side take turns with the package.
exec 9>/var/lock/korvalen-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' korvalen 2>/dev/null | grep -q ' installed$'; then
  echo "SKIP: a korvalen package is installed on this machine already; it is left alone"
  exit $skip
fi

# dpkg waits for no one: while apt or another dpkg holds its lock, try again.
dpkg_retrying() {
  local output
  for _ in $(seq 90); do
    if output=$(dpkg "$@" 2>&1); then echo "$output" | tail -n 3; return 0; fi
    echo "$output" | grep -q 'lock' || { echo "$output"; return 1; }
    sleep 2
  done
  echo "$output"
  return 1
}

installed=0
cleanup() { [ $installed -eq 0 ] || dpkg_retrying -r korvalen >/dev/null || true; }
trap cleanup EXIT

echo "== dpkg -i"
dpkg_retrying -i "$deb"
installed=1
dpkg -L korvalen >"$out/files"
grep -qx /usr/games/korvalen "$out/files" || { echo "/usr/games/korvalen is not in the package"; exit 1; }

echo "== the menu entry's Exec line, from an empty directory under /tmp"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/korvalen.desktop)
[ "$exec_line" = korvalen ] || { echo "Exec=$exec_line"; exit 1; }
# A user's PATH on Debian; /usr/games is on it.
user_path=/usr/local/bin:/usr/bin:/bin:/usr/games
found=$(PATH=$user_path command -v "$exec_line")
[ "$found" = /usr/games/korvalen ] || { echo "Exec=$exec_line finds ${found:-nothing} on $user_path"; exit 1; }
env PATH=$user_path KORVALEN_PROGRAM="$exec_line" \
  "$program_test" --gtest_filter='InstalledProgramTest.StartsFromAnEmptyDirectory*:InstalledProgramTest.SettingsComeFrom*' \
  --gtest_brief=1

echo "== dpkg -r"
dpkg_retrying -r korvalen
installed=0
status=$(dpkg-query -W -f='${Status}' korvalen 2>/dev/null || true)
case "$status" in *" installed"|*"config-files") echo "still registered after dpkg -r: $status"; exit 1 ;; esac
left=0
while IFS= read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  # A directory may stay when other packages own it too; nothing else may.
  if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
  echo "left behind: $path"
  left=1
done <"$out/files"
[ $left -eq 0 ] || exit 1
echo "removed cleanly: none of the $(wc -l <"$out/files") paths of the package remain"
