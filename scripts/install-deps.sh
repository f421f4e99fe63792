#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: installs only what
# is missing. Works as root, or as a user with sudo.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config ccache make
    juce-modules-source          # JUCE 7.0.5 and the libraries its modules link
    libpng-dev                    # the art tool writes its PNGs with libpng
    zlib1g-dev                    # the editor inflates the pictures written in bands
    libgtest-dev libgmock-dev     # GoogleTest
    libbenchmark-dev              # Google Benchmark
    clang libclang-rt-14-dev      # libFuzzer and clang's sanitizer runtimes
    xvfb xauth                    # a display for the tests that drive windows, and the Standalone
    libxtst-dev                   # the hosted editor test clicks the plug-in's own window
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo available" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
