#!/usr/bin/env bash
# The benchmark's chains through ImageMagick on the same machine, for a ratio.
# Each chain works in linear light as ours does (-colorspace RGB ... sRGB) and
# is timed from a memory-mapped 4032 x 3024 picture to nowhere (null:), best of
# three, less the time to read the picture alone. The canvas chain draws ten
# layers at alpha 0.6 with the benchmark's blend modes onto white, on
# sRGB-encoded values as our canvas does. Our figures come from bench_coreimage
# (the same steps on pictures of the same size), and each line gives the ratio.
# Run it pinned to the cores ours uses:
#   taskset -c 0-7 bench/coreimage/compare_imagemagick.sh [BUILD_DIR]
set -euo pipefail
build=${1:-${BUILD_DIR:-build}}
source "$(dirname "$0")/../ImageMagick.sh"
# Our wall time of each benchmark, in ms, by name. The canvas runs on its own:
# its CPU-time counters would not fit the filters' CSV columns.
declare -A ours
for filter in 'BM_(ColorControls|SoftLightBlend|GaussianBlur/(10|300))/real_time$' 'BM_TenLayerCanvas/real_time$'; do
    while IFS=, read -r name _ real _; do
        name=${name//\"/}
        ours[${name%/real_time}]=$real
    done < <(VIPS_CONCURRENCY=${VIPS_CONCURRENCY:-8} "$build/bench/coreimage/bench_coreimage" --benchmark_format=csv \
        --benchmark_filter="$filter" 2>/dev/null | grep '^"')
done
"$IM" -size 4032x3024 gradient:red-blue -attenuate 0.3 +noise Gaussian "$dir/a.mpc"
"$IM" -size 4032x3024 gradient:yellow-green -attenuate 0.3 +noise Gaussian "$dir/b.mpc"
"$IM" "$dir/a.mpc" -alpha set -channel A -evaluate set 60% +channel "$dir/a60.mpc"
"$IM" "$dir/b.mpc" -alpha set -channel A -evaluate set 60% +channel "$dir/b60.mpc"

bestIM() {  # best of three, from the pictures to nowhere
    best "$IM" -limit thread 8 "$@" null:
}

read=$(bestIM "$dir/a.mpc")
echo "read alone: ${read} ms"
run() {  # a chain's name, our benchmark's name, ImageMagick's arguments
    local name=$1 benchmark=$2; shift 2
    local ms
    ms=$(( $(bestIM "$@") - read ))
    local mine=${ours[$benchmark]:-0}
    awk -v n="$name" -v im="$ms" -v o="$mine" \
        'BEGIN { printf "%s: ImageMagick %d ms, ours %.1f ms: %.1fx\n", n, im, o, (o > 0 ? im / o : 0) }'
}
run "colour controls (1.8, 0.5, 1.4)" BM_ColorControls "$dir/a.mpc" -colorspace RGB -modulate 100,180 -evaluate add 50% \
    -function polynomial 1.4,-0.2 -colorspace sRGB
run "soft light blend" BM_SoftLightBlend \( "$dir/a.mpc" -colorspace RGB \) \( "$dir/b.mpc" -colorspace RGB \) \
    -compose softlight -composite -colorspace sRGB
run "gaussian blur 10" BM_GaussianBlur/10 "$dir/a.mpc" -colorspace RGB -blur 0x10 -colorspace sRGB
run "gaussian blur 300" BM_GaussianBlur/300 "$dir/a.mpc" -colorspace RGB -blur 0x300 -colorspace sRGB
layers=()
modes=(Over Multiply Screen Overlay SoftLight HardLight Difference Colorize Luminize Over)
for i in "${!modes[@]}"; do
    picture=a60; (( i % 2 )) && picture=b60
    layers+=("$dir/$picture.mpc" -compose "${modes[$i]}" -composite)
done
run "ten-layer canvas" BM_TenLayerCanvas -size 4032x3024 xc:white "${layers[@]}"
# The film-like chain, as whole processes and as treatment alone, with its ratios.
"$(dirname "$0")/../filmulators/compare_imagemagick_film.sh" "$build"
