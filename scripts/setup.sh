#!/usr/bin/env bash
# Installs the Debian packages Korvalen needs, only those missing.
# Usage: scripts/setup.sh run|test|windows|web   (test adds the test tools; windows
# the mingw-w64 cross compiler, Wine and what the Windows tests need besides;
# web the emscripten toolchain and the browser the page is tested in)
# As root it installs with apt-get, otherwise through sudo (asking for the
# password on a terminal); where neither works it prints the apt-get line to run.
set -euo pipefail

profile=${1:-run}
packages=(cmake g++ make pkg-config libsdl2-dev libjpeg62-turbo-dev libgl-dev libegl-dev
          libgl1-mesa-dri libglx-mesa0 libegl-mesa0)
if [ "$profile" = test ]; then
  packages+=(libgtest-dev libgmock-dev xvfb xauth openbox xdotool wmctrl x11-utils clang libclang-rt-14-dev
            clang-format libfreetype-dev fonts-dejavu-core)
  # Full screen in real display modes: Xorg with its dummy driver (tests/e2e), and xrandr to read the mode.
  packages+=(xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)
fi
# Installing and packaging (tests/install.cmake): validators, CPack's dpkg-shlibdeps, lintian, the icon's zlib.
if [ "$profile" = test ]; then
  packages+=(desktop-file-utils appstream lintian dpkg-dev zlib1g-dev man-db)
fi
# Windows: cross-build with mingw-w64 (i686 and x86_64), run and test under Wine
# on Xvfb, with Wine's 32-bit side for the 32-bit program; the installer made
# with NSIS, the program's resources read back with pefile.
if [ "$profile" = windows ]; then
  packages+=(mingw-w64 wine wine64 wine32:i386 nsis python3-pefile libgtest-dev xvfb xauth openbox xdotool wmctrl
            x11-utils libx11-dev)
fi
# The browser build: emscripten (with its clang, binaryen and node modules),
# chromium for the page's tests, npm for their driver (a nodejs that brings
# its own npm conflicts with Debian's npm package).
if [ "$profile" = web ]; then
  packages=(cmake make emscripten chromium nodejs python3)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Packages of another architecture (wine32:i386) need it added before the update.
foreign=()
for p in "${missing[@]}"; do
  case $p in *:*) arch=${p#*:}
    [ "$arch" = "$(dpkg --print-architecture)" ] || dpkg --print-foreign-architectures | grep -qx "$arch" ||
      foreign+=("$arch") ;;
  esac
done

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  for arch in "${foreign[@]}"; do dpkg --add-architecture "$arch"; done
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
elif command -v sudo >/dev/null && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
  for arch in "${foreign[@]}"; do sudo dpkg --add-architecture "$arch"; done
  sudo apt-get update -q
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
else
  echo "Some packages are missing. Install them with:" >&2
  for arch in "${foreign[@]}"; do echo "  sudo dpkg --add-architecture $arch" >&2; done
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
