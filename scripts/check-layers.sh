#!/usr/bin/env bash
# Fails when a source file includes a folder above its own. From the bottom up:
#
#   graph  <  pitch  <  presets  <  processor  <  ui  <  editor
#
# A folder may include its own files and those of the folders below it. presets/ reaches
# the processor through presets/PluginInstance.h, and nodes reach their owner's lock
# through graph/NodeParent.h. The one exception: the processor derives from the marker
# interface ui/UIPropertiesSource.h.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

layers=(graph pitch presets processor ui editor)
allowedException='processor/[^:]*:[0-9]+:#include[[:space:]]*"ui/UIPropertiesSource\.h"'
status=0

for ((i = 0; i < ${#layers[@]}; ++i)); do
    folder=${layers[i]}
    [ -d "$folder" ] || continue
    above=("${layers[@]:i+1}")
    [ ${#above[@]} -gt 0 ] || continue
    pattern="#include[[:space:]]*\"($(IFS='|'; echo "${above[*]}"))/"

    if hits=$(grep -rnE "$pattern" "$folder" --include='*.h' --include='*.cpp' | grep -vE "$allowedException"); then
        echo "$folder/ includes a folder above it:"
        echo "$hits" | sed 's/^/    /'
        status=1
    fi
done

[ $status -eq 0 ] && echo "Includes follow the layers: ${layers[*]}"
exit $status
