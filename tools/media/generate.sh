#!/usr/bin/env bash
# Generates the default media set into the given resource folder.
set -euo pipefail
out=${1:?usage: generate.sh RESOURCE_DIR}
mkdir -p "$out"
