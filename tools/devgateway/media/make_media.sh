#!/usr/bin/env bash
# Generates the test and demo media into DIR with ffmpeg: an H.264/AAC MP4 with a test
# pattern and running timecode, SECONDS long (20 by default, what the tests play), its HLS
# form (2 s segments) and an MPEG-TS stream. A set longer than 20 s (the demo that
# scripts/run shows) is drawn smaller and at 12 frames a second, so it is still made in
# seconds. Files that already exist are kept, so running it again costs nothing; a set of
# another length is made anew.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! ${2:-20} =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 DIR [SECONDS]" >&2
    exit 2
fi
dir=$1
seconds=${2:-20}
mkdir -p "$dir/hls"

# The set's length is kept beside it (a set without it is of the old fixed 20 s); a set of
# another length goes first.
stamp="$dir/.seconds"
if [[ -s $dir/movie.mp4 && "$(cat "$stamp" 2>/dev/null || echo 20)" != "$seconds" ]]; then
    rm -f "$dir/movie.mp4" "$dir/live.ts" "$dir"/hls/*.ts "$dir/hls/index.m3u8"
fi

if ((seconds > 20)); then
    size=480x270 rate=12 fontsize=30
else
    size=640x360 rate=25 fontsize=40
fi
ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)
pattern="testsrc2=size=$size:rate=$rate:duration=$seconds"
# A running timecode over the pattern shows that frames advance.
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
if [[ -r $font ]]; then
    pattern+=",drawtext=fontfile=$font:timecode='00\\:00\\:00\\:00':rate=$rate"
    pattern+=":fontsize=$fontsize:fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=8"
    pattern+=":x=(w-tw)/2:y=h-th-24"
fi
source_args=(-f lavfi -i "$pattern"
             -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds")
# A keyframe every second keeps seeks and 2 s HLS segments exact.
video_args=(-c:v libx264 -preset ultrafast -profile:v main -pix_fmt yuv420p -g "$rate"
            -keyint_min "$rate" -sc_threshold 0)
audio_args=(-c:a aac -b:a 96k -ac 2)

# Writes to a temporary name and renames, so an interrupted run leaves no half file.
make() {
    local out=$1
    shift
    [[ -s $out ]] && return 0
    local tmp
    tmp="$(dirname "$out")/.partial.$(basename "$out")"
    "${ff[@]}" "$@" "$tmp"
    mv -f "$tmp" "$out"
}

make "$dir/movie.mp4" "${source_args[@]}" "${video_args[@]}" "${audio_args[@]}" \
    -movflags +faststart -f mp4

make "$dir/live.ts" -i "$dir/movie.mp4" -c copy -bsf:v h264_mp4toannexb -f mpegts

if [[ ! -s $dir/hls/index.m3u8 ]]; then
    rm -f "$dir"/hls/*.ts "$dir"/hls/.partial.*
    "${ff[@]}" -i "$dir/movie.mp4" -c copy -bsf:v h264_mp4toannexb -f hls -hls_time 2 \
        -hls_playlist_type vod -hls_segment_filename "$dir/hls/segment_%03d.ts" \
        "$dir/hls/.partial.index.m3u8"
    mv -f "$dir/hls/.partial.index.m3u8" "$dir/hls/index.m3u8"
fi

printf '%s\n' "$seconds" > "$stamp"

# A body that is not media, for the error paths.
[[ -s $dir/not_media.txt ]] || printf 'this is not a media file\n' > "$dir/not_media.txt"
