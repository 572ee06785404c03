#!/usr/bin/env bash
# Installs what is needed, builds the program (Release) and its sample game, and runs it.
# Only those two targets: the tests and benchmarks are built by scripts/test.sh. Arguments go
# to zelmana.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target zelmana zelmana_sample_game
exec ./build/zelmana "$@"
