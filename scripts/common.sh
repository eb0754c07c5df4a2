# Shared by the run and test commands: install what is missing, then configure and build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs the Debian packages that are not installed yet; does nothing when all are.
ensure_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep "install ok installed" >/dev/null ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "The Debian packages ${missing[*]} are missing, and installing them needs root:" >&2
            echo "run this as root, or install them: apt-get install ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "==> Installing the missing Debian packages: ${missing[*]}"
    # Another apt-get or the system's updater may hold the package manager's lock: wait for it.
    local wait=(-o DPkg::Lock::Timeout=600)
    "${sudo[@]}" apt-get "${wait[@]}" update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" install -y -q \
        --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(build-essential cmake ninja-build libcli11-dev nlohmann-json3-dev zlib1g-dev
                libzstd-dev libxxhash-dev
                libfontconfig-dev
                qt6-base-dev qt6-svg-dev libgl-dev
                qt6-qpa-plugins qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
                fonts-dejavu-core fonts-liberation
                file)  # CPack's packages: `cd build && cpack -G DEB` reads the programs with it
# The Windows programs, cross-built and tested under Wine (scripts/test-windows): with the
# host's Qt for Qt's tools and its German words, Wine's own fonts (Tahoma, the Windows dialog
# font's stand-in), a virtual X server for the window, and keys and a clipboard from outside
# for the test of the unzipped folder.
WINDOWS_PACKAGES=(build-essential cmake ninja-build g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
                  wine wine64 fonts-wine libcli11-dev nlohmann-json3-dev libxxhash-dev googletest
                  dpkg-dev xz-utils ca-certificates xvfb xauth zip xdotool xclip)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev clang libclang-rt-14-dev dpkg-dev file xvfb xauth
               x11-utils desktop-file-utils appstream lintian libglib2.0-bin shared-mime-info locales
               debhelper git fonts-dejavu-core fonts-noto-core zsh fish)

# What Debian does not package for mingw is built once into this cache folder, outside the
# source tree (scripts/test-windows).
WINDOWS_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/kelvane-sse/mingw-w64

# debian_source DIR PACKAGE...: the Debian source package of the first PACKAGE apt knows (a
# source or a binary package's name), unpacked into DIR/src. Fetched through a private list
# of source indexes in the cache folder, so that the system's apt sources stay as they are.
debian_source() {
    local work=$1 apt=$WINDOWS_CACHE/apt release
    shift
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$work"
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $release main" \
        >"$apt/sources.list"
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
                   -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    # As root, apt would fetch as its own user, who may not write into this cache.
    [ "$(id -u)" -eq 0 ] && options+=(-o APT::Sandbox::User=root)
    apt-get "${options[@]}" update -q >/dev/null
    local package fetched=
    for package in "$@"; do
        if (cd "$work" && apt-get "${options[@]}" source -q --download-only "$package" \
                >/dev/null 2>&1); then
            fetched=$package
            break
        fi
    done
    [[ -n $fetched ]] || { echo "No Debian source package of: $*" >&2; return 1; }
    rm -rf "$work/src"
    (cd "$work" && dpkg-source -x --no-check ./*.dsc src >/dev/null 2>&1)
}

# start_wine: a Wine of its own for the Windows programs, in the cache folder, started with its
# output away from the caller's (a Wine server that inherits a test run's output pipe keeps
# CTest waiting for it). Debian's Wine does not find the fonts of fonts-wine by itself: they
# are put into the Windows folder of the prefix, or Qt falls back to a mathematical font whose
# line boxes put the text of every input box out of sight. Text is smoothed with ClearType,
# as Windows does by default; Wine's own default, grey smoothing, drops the stems of small
# letters in its Tahoma. Windows are left to Wine, not to a window manager: without one, Wine
# waits two seconds for each window it closes.
start_wine() {
    export WINEPREFIX=$WINDOWS_CACHE/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineserver -p >/dev/null 2>&1 </dev/null || true
    wineboot -i >/dev/null 2>&1 </dev/null || true
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    mkdir -p "$fonts"
    cp -u /usr/share/wine/fonts/*.ttf "$fonts/"
    wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 2 /f \
        >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
}

# Each command keeps its own build folder, so that running one after another rebuilds only
# what changed: build/ for the program, build-test/ for the tests, build-sanitize/ for the
# sanitizer build.
APP_BUILD=$ROOT/build
TEST_BUILD=$ROOT/build-test
SANITIZE_BUILD=$ROOT/build-sanitize
WINDOWS_BUILD=$ROOT/build-windows

# timed LABEL COMMAND...: runs the command and says how long it took (docs/benchmarks.md keeps
# the figures of a whole run).
timed() {
    local label=$1 start=$SECONDS
    shift
    "$@"
    echo "==> $label took $((SECONDS - start)) s"
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    echo "==> Configuring $dir"
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    echo "==> Building $dir"
    cmake --build "$dir" --parallel
}
