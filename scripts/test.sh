#!/usr/bin/env bash
# Sets up this machine, builds Kestrova and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
ctest --preset default
