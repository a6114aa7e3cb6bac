#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from the house style
# (.clang-format); `make format` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "Every C++ source follows .clang-format."
