#!/usr/bin/env bash
# Serves a live test pattern at rtsp://127.0.0.1:554/live/av1 with VLC's own
# stream output, inside the caller's private network namespace
# (scripts/netns). Usage: serve_pattern.sh DIR   (errors go to DIR/server.log)
#
# The pattern, 320 x 240 at 25 frames a second, no B-frames, a key frame
# every second, encoded live as a camera does: the top 40 rows carry the
# wall-clock time at which the frame was made, in milliseconds modulo 65536,
# as sixteen 40 x 20 blocks (bits 0-7 in the upper row, bits 8-15 in the
# lower, bit 0 on the left, white = 1); below the band the left half is red
# and the right half blue.
set -euo pipefail
[ "${VARNA_IN_NETNS:-}" = 1 ] || { echo "run inside scripts/netns" >&2; exit 2; }
log=$1/server.log
fps=25
bits=""
for k in $(seq 0 15); do
  bits+=",drawbox=x=$(((k % 8) * 40)):y=$((k / 8 * 20)):w=40:h=20:color=white:t=fill"
  bits+=":enable='mod(floor(t*1000/pow(2,$k)),2)'"
done
# Frames are stamped with the wall clock (in microseconds) while the bits are
# drawn, then renumbered for the encoder.
source="color=c=red:s=320x240:r=$fps,drawbox=x=160:y=0:w=160:h=240:color=blue:t=fill"
source+=",drawbox=x=0:y=0:w=320:h=40:color=black:t=fill"
source+=",settb=1/1000000,setpts=RTCTIME$bits,setpts=N/($fps*TB),format=yuv420p"
# Port 554 for an unprivileged server: this namespace only.
sysctl -q -w net.ipv4.ip_unprivileged_port_start=0
# VLC refuses to run as root. Both end with this script, and this script with
# the process that started it.
ffmpeg -v error -nostdin -re -f lavfi -i "$source" -c:v libx264 -preset veryfast \
  -tune zerolatency -g $fps -keyint_min $fps -sc_threshold 0 -bf 0 -muxdelay 0 -muxpreload 0 -flush_packets 1 -f mpegts - 2>"$log" |
  HOME=/tmp setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
    cvlc -I dummy --quiet --no-audio --file-caching=0 --sout-rtp-caching=0 - \
    --sout '#rtp{sdp=rtsp://127.0.0.1:554/live/av1}' >>"$log" 2>&1 &
vlc=$!
trap 'kill $vlc 2>/dev/null; wait $vlc 2>/dev/null' EXIT TERM INT
parent=$PPID
while kill -0 "$parent" 2>/dev/null && kill -0 "$vlc" 2>/dev/null; do sleep 0.5; done
