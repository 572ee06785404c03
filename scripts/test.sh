#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELMANA_WERROR=ON >/dev/null
cmake --build build-test -j2
(cd build-test && ctest --output-on-failure -j2 --timeout 600)
# The Windows build, cross-built and tested under Wine.
bash scripts/windows-test.sh build-test
