#!/usr/bin/env bash
# Installs what is needed, builds the program (Release) and runs it. Arguments go to zelmana.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2
exec ./build/zelmana "$@"
