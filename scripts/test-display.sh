# Sourced by the test script: a private X display for the tests that drive real windows.

# start_test_display: starts Xvfb on a free display number (no window manager; the test
# program creates the atoms JUCE needs), exports DISPLAY and LUMENO_REQUIRE_DISPLAY=1 (so a
# display test fails instead of skipping), and stops the server when the calling script ends.
start_test_display() {
    local number_file
    number_file="$(mktemp)"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$number_file" >/dev/null 2>&1 &
    test_display_pid=$!
    trap 'kill "$test_display_pid" 2>/dev/null || true' EXIT

    for _ in $(seq 1 200); do
        [ -s "$number_file" ] && break
        sleep 0.05
    done

    local number
    number="$(head -n 1 "$number_file")"
    rm -f "$number_file"

    if [ -z "$number" ]; then
        echo "test display: Xvfb did not start" >&2
        return 1
    fi

    export DISPLAY=":$number" LUMENO_REQUIRE_DISPLAY=1
    echo "== test display $DISPLAY (Xvfb)"
}
