#!/usr/bin/env bash
# The camera preview's latency (bench/PreviewLatency.cpp): first frame after a
# camera change joined half-way between key frames, and delay behind the
# source's clock next to a direct client's (the floor), medians of seven runs.
# Runs the real window under its own Xvfb inside a private network namespace,
# where VLC's stream output serves the live stamped pattern on 127.0.0.1:554.
#   bench/preview_latency.sh [build-dir] [busy-threads]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export VARNA_SOURCE_DIR=$OLDPWD VARNA_PATTERN_DIR=$build/test-output/rtsp-pattern
export VARNA_BENCH_LOAD_THREADS=${2:-0}
"$VARNA_SOURCE_DIR/scripts/netns" "$VARNA_SOURCE_DIR/scripts/with-xvfb" "$build/bin/bench_preview_latency"
