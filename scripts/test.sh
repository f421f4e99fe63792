#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite twice: an
# optimised build (with the plug-in bundles loaded in a test host, and a picture of the
# Standalone's window for the README), then a build under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   --tsan    run the suite under ThreadSanitizer instead of the two runs above
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/test-display.sh"

"$root/scripts/install-deps.sh"
start_test_display

run_suite() {
    local dir="$1"
    echo "== tests in $dir"
    ctest --test-dir "$dir" --parallel "$jobs" --output-on-failure --no-tests=error
}

if [ "${1:-}" = "--tsan" ]; then
    build="$root/build/tsan"
    configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMENO_SANITIZE=thread \
        -DLUMENO_BUILD_PLUGIN=OFF -DLUMENO_BUILD_BENCHMARKS=OFF
    cmake --build "$build" --parallel "$jobs"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/sanitizers/tsan.supp" run_suite "$build"
    exit 0
fi

release="$root/build/release"
configure_build "$release" -DCMAKE_BUILD_TYPE=Release
cmake --build "$release" --parallel "$jobs"
run_suite "$release"
# The README's picture of the editor, from the real Standalone window.
"$root/scripts/screenshot.sh" "$release"

# Debug, so JUCE's own assertions and leak detector speak; -O1 keeps the DSP tests quick.
sanitized="$root/build/asan"
configure_build "$sanitized" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DLUMENO_SANITIZE=address,undefined -DLUMENO_BUILD_PLUGIN=OFF -DLUMENO_BUILD_BENCHMARKS=OFF
cmake --build "$sanitized" --parallel "$jobs"
ASAN_OPTIONS="detect_leaks=1 abort_on_error=1 strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp" \
    run_suite "$sanitized"

echo "All test runs passed."
