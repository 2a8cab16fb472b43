#!/usr/bin/env bash
# Resident memory over fifty camera changes (bench/CameraChanges.cpp), with
# the real preview player under its own Xvfb inside a private network
# namespace, where VLC's stream output serves the test pattern on
# 127.0.0.1:554. Figures only; the goal is at most 150 MB after 50 changes.
#   bench/camera_changes.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export VARNA_SOURCE_DIR=$OLDPWD VARNA_PATTERN_DIR=$build/test-output/rtsp-pattern
mkdir -p "$VARNA_PATTERN_DIR"
"$VARNA_SOURCE_DIR/scripts/netns" "$VARNA_SOURCE_DIR/scripts/with-xvfb" "$build/bin/bench_camera_changes"
