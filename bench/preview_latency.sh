#!/usr/bin/env bash
# The camera preview's latency (bench/PreviewLatency.cpp): first frame after a
# camera change joined half-way between key frames, and each frame's delay
# behind the source's clock as seen on the screen, next to ffplay's with its
# low-delay flags and a bare decode's on the same stream (median and p90 over
# seven runs). Runs the real window under its own Xvfb inside a private
# network namespace, where the bench serves a live low-delay stamped pattern
# on 127.0.0.1:554 (bench/LiveRtspSource.h).
#   bench/preview_latency.sh [build-dir] [busy-threads]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export VARNA_SOURCE_DIR=$OLDPWD VARNA_PATTERN_DIR=$build/test-output/preview-latency
export VARNA_BENCH_LOAD_THREADS=${2:-0}
"$VARNA_SOURCE_DIR/scripts/netns" "$VARNA_SOURCE_DIR/scripts/with-xvfb" "$build/bin/bench_preview_latency"
