#!/usr/bin/env bash
# Serves a test pattern at rtsp://127.0.0.1:554/live/av1 with VLC's own stream
# output, inside the caller's private network namespace (scripts/netns).
# Usage: serve_pattern.sh DIR   (the clip is made once and kept in DIR)
#
# The pattern, 320 x 240 at 25 frames a second, no B-frames, a key frame every
# 12: the top 40 rows hold the frame number in ten 32-pixel blocks (bit 0 on
# the left, white = 1), below it the left half is red and the right half blue.
set -euo pipefail
[ "${VARNA_IN_NETNS:-}" = 1 ] || { echo "run inside scripts/netns" >&2; exit 2; }
dir=$1
clip=$dir/pattern.mp4
if [ ! -s "$clip" ]; then
  bit="255*mod(floor(N/pow(2,floor(X/32))),2)"
  ffmpeg -v error -y -f lavfi \
    -i "nullsrc=s=320x240:r=25:d=40,format=gbrp,geq=r='if(lt(Y,40),$bit,if(lt(X,160),255,0))':g='if(lt(Y,40),$bit,0)':b='if(lt(Y,40),$bit,if(lt(X,160),0,255))'" \
    -c:v libx264 -preset veryfast -tune zerolatency -g 12 -bf 0 -pix_fmt yuv420p "$clip.tmp.mp4"
  mv "$clip.tmp.mp4" "$clip"
fi
chmod a+rx "$dir"
chmod a+r "$clip"
# Port 554 for an unprivileged server: this namespace only.
sysctl -q -w net.ipv4.ip_unprivileged_port_start=0
# VLC refuses to run as root. It ends with this script, and this script with
# the process that started it.
HOME=/tmp setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
  cvlc -I dummy --quiet --no-audio "$clip" --loop --sout '#rtp{sdp=rtsp://127.0.0.1:554/live/av1}' \
  </dev/null >/dev/null 2>&1 &
vlc=$!
trap 'kill $vlc 2>/dev/null; wait $vlc 2>/dev/null' EXIT TERM INT
parent=$PPID
while kill -0 "$parent" 2>/dev/null && kill -0 "$vlc" 2>/dev/null; do sleep 0.5; done
