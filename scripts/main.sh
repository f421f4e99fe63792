#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and says where the bundles are.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/install-deps.sh"

build="$root/build/release"
configure_build "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs" --target Lumeno_All

artefacts="$build/Lumeno_artefacts/Release"
echo
echo "Plug-in bundles:"
echo "  VST3:       $artefacts/VST3/Lumeno.vst3"
echo "  LV2:        $artefacts/LV2/Lumeno.lv2"
echo "  Standalone: $artefacts/Standalone/Lumeno"
