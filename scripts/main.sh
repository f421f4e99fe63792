#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the renderer, says where the bundles
# are, and renders the demonstration: a phrase sung off key, and its correction in every
# pitch-shift mode, into build/release/demo/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/install-deps.sh"

build="$root/build/release"
configure_build "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs" --target Lumeno_All lumeno_render

artefacts="$build/Lumeno_artefacts/Release"
echo
echo "Plug-in bundles:"
echo "  VST3:       $artefacts/VST3/Lumeno.vst3"
echo "  LV2:        $artefacts/LV2/Lumeno.lv2"
echo "  Standalone: $artefacts/Standalone/Lumeno"
echo "Renderer:     $build/tools/render/lumeno_render (--help for its options)"
echo

"$build/tools/render/lumeno_render" --demo-dir "$build/demo"
