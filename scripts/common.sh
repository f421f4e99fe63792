# Shared by the build and test scripts: where things are and how to configure a build.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${LUMENO_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$root"

# configure_build <build dir> [cmake options...]
configure_build() {
    local dir="$1"; shift
    cmake -S "$root" -B "$dir" -G Ninja "$@"
}
