# Sourced by ./play and ./test: installs the Debian packages that are missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            sudo="sudo"
        else
            echo "Please install as root: apt-get install ${missing[*]}" >&2
            return 1
        fi
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The packages every build needs, the desktop backend's libraries included, and the X
# server the tests run the real program under.
FLAGTABLE_BUILD_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libstb-dev libvpx-dev
    xvfb xauth)

# The browser build: the WebAssembly toolchain, node to run its output and serve the site.
FLAGTABLE_WEB_PACKAGES=(emscripten nodejs python3 webp)

# The fuzz targets (tools/fuzz/run): Clang with libFuzzer and the sanitizers' runtimes.
FLAGTABLE_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# What ./test needs besides: the web build and the browser its end-to-end test drives.
FLAGTABLE_TEST_PACKAGES=("${FLAGTABLE_BUILD_PACKAGES[@]}" "${FLAGTABLE_WEB_PACKAGES[@]}"
    "${FLAGTABLE_FUZZ_PACKAGES[@]}" chromium)

configure_and_build() {
    local build_dir="$1"
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build_dir" -j"$(nproc)"
}

# The unit tests, the programs they start and the short monkey soak under AddressSanitizer and
# UndefinedBehaviorSanitizer (FLAGTABLE_SANITIZE, GCC's), the benchmarks not built; any report
# fails its test. Only system libraries' leaks are let pass (tests/sanitizers/lsan.supp says which).
sanitizer_environment() {
    export ASAN_OPTIONS=check_initialization_order=1:strict_init_order=1
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1
}

run_sanitized_tests() {
    local build_dir="$1"
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DFLAGTABLE_SANITIZE=ON >/dev/null
    (
        sanitizer_environment
        cmake --build "$build_dir" -j"$(nproc)" --target flagtable_tests flagtable flagtable_soak
        # Left to the native build, since sanitized they cost minutes on two cores: the runs of
        # the whole desktop under Xvfb (the SDL backend's own tests still run here) and the
        # layout checks over every screen shape, which are arithmetic on the same code.
        ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" \
            -E "DesktopAssetFaults|AppScreenshots|Layout\.EveryShape"
    )
}

# The same code for WebAssembly: the runtime, the headless backend, the app and the unit tests,
# as node programs, and the browser site; a second argument builds that target alone.
# emcmake is not used: its test emulator flag makes node 20 exit.
configure_and_build_web() {
    local build_dir="$1"
    local target=()
    [ $# -gt 1 ] && target=(--target "$2")
    NODE_PATH=/usr/share/nodejs cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/tools/web/node-run" >/dev/null
    NODE_PATH=/usr/share/nodejs cmake --build "$build_dir" -j"$(nproc)" "${target[@]}"
}

# The site in Debian's chromium, driven by npm's playwright-core (no browser download).
# Usage: run_web_e2e WEB_BUILD_DIR NATIVE_FLAGTABLE
run_web_e2e() {
    local build_dir="$1"
    if [ ! -d tests/web/e2e/node_modules/playwright-core ]; then
        (cd tests/web/e2e && npm ci --no-audit --no-fund --silent)
    fi
    node tests/web/e2e/e2e.mjs "$build_dir/site" "$build_dir"
    # The browser without WebGL2: WebGL1 draws the menu as WebGL2 does.
    node tests/web/e2e/webgl1.mjs "$build_dir/site" "$build_dir"
    # Scripted games at phone and tablet sizes; their logs are checked against the native runner.
    node tests/web/e2e/game.mjs "$build_dir/site" "$build_dir" "$2"
    # Sound, vibration, the wake lock and the start tap, against the native runner's trace.
    node tests/web/e2e/device.mjs "$build_dir/site" "$build_dir" "$2"
    node tests/web/e2e/offline.mjs "$build_dir/site" "$build_dir"
}
