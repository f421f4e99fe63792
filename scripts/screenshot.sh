#!/usr/bin/env bash
# Starts the built Standalone on a private X display (Xvfb) and saves pictures of its real
# window: the editor at 100 % (docs/editor.png, 1094 x 700), the whole window with its
# frame (docs/standalone-window.png), and the editor with the set-scale panel and with the
# key-detection panel open (docs/set-scale-panel.png, docs/key-detection-panel.png), opened
# by the real pointer. Then starts it once more over settings files that JUCE's own reader
# would crash on, which must be set aside. Fails when the window does not show, the editor
# has another size, the picture is blank or such a file stays. Run by scripts/test.sh after
# the release build.
#
#   scripts/screenshot.sh [BUILD_FOLDER]     (default build/release)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/test-display.sh"

build="${1:-$root/build/release}"
standalone="$(find "$build/Lumeno_artefacts" -path '*/Standalone/Lumeno' -type f -perm -u+x | head -n 1)"
shot="$build/tools/windowshot/lumeno_windowshot"

if [ -z "$standalone" ] || [ ! -x "$shot" ]; then
    echo "screenshot: build the Standalone and lumeno_windowshot in $build first" >&2
    exit 1
fi

# A display of its own, unless the caller (the test script) already started one.
if [ -z "${LUMENO_REQUIRE_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
    start_test_display
fi

# Fresh user folders: the picture shows a first start (no settings, the default size), and
# the user's own settings and presets are never touched.
folders="$(mktemp -d)"
trap 'rm -rf "$folders"; [ -n "${test_display_pid:-}" ] && kill "$test_display_pid" 2>/dev/null || true' EXIT
mkdir -p "$folders/home" "$folders/config" "$folders/data"

shoot() {
    HOME="$folders/home" XDG_CONFIG_HOME="$folders/config" XDG_DATA_HOME="$folders/data" \
        "$shot" --title Lumeno --size 1094x700 "$@"
}

shoot --output "$root/docs/editor.png" --window "$root/docs/standalone-window.png" -- "$standalone"
# The pointer starts somewhere off the tune display. The set-scale panel opens while it
# rests on the tune display.
shoot --output "$root/docs/set-scale-panel.png" --move 600,660 --move 128,208 -- "$standalone"
# The key-detection panel opens with the tune display's detect-key button; C and E are then
# forced into the result with their add buttons, which makes the lock possible.
shoot --output "$root/docs/key-detection-panel.png" --move 600,660 --click 129,318 \
    --move 310,270 --click 327,298 --move 455,270 --click 485,298 --move 1000,650 -- "$standalone"

# A start over settings files that JUCE's own reader would crash on, both the plug-in's and
# the one JUCE's Standalone keeps for its audio device and window: each is set aside as
# damaged, and the window still shows at its default size.
hostile="$folders/hostile"
mkdir -p "$hostile/home/.config" "$hostile/config/Vesk Audio/Lumeno" "$hostile/data"
for file in "$hostile/home/.config/Lumeno.settings" "$hostile/config/Vesk Audio/Lumeno/Lumeno.settings"; do
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="x"><a>t<b><c/></b></a></VALUE>\n</PROPERTIES>\n' > "$file"
done
HOME="$hostile/home" XDG_CONFIG_HOME="$hostile/config" XDG_DATA_HOME="$hostile/data" \
    "$shot" --title Lumeno --size 1094x700 --output "$hostile/editor.png" -- "$standalone"
for file in "$hostile/home/.config/Lumeno.settings" "$hostile/config/Vesk Audio/Lumeno/Lumeno.settings"; do
    if [ ! -f "$file.damaged" ]; then
        echo "screenshot: the Standalone did not set aside $file" >&2
        exit 1
    fi
done
