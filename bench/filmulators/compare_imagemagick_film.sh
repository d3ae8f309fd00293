#!/usr/bin/env bash
# The film-like chain of bench/filmulators/film_chain.cpp through ImageMagick
# and through ours on the same picture and texture, with the ratios: as whole
# processes (read both JPEG files, treat, write a JPEG) and the treatment alone
# (ImageMagick from memory-mapped pictures to nowhere, less the reading; ours
# on decoded pictures). Best of three wall times each. Run it pinned:
#   taskset -c 0-7 bench/filmulators/compare_imagemagick_film.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
chain="$build/bench/filmulators/film_chain"
texture="$build/bundle/filmulators/kaddo/kaddo_color_100_exp14y.jpg"
source "$(dirname "$0")/../ImageMagick.sh"
"$IM" -size 4032x3024 gradient:red-blue -attenuate 0.3 +noise Gaussian -quality 95 "$dir/picture.jpg"
"$IM" "$dir/picture.jpg" "$dir/picture.mpc"
"$IM" "$texture" "$dir/texture.mpc"

# The same steps: overlay of the stretched texture, colour matrix, blur
# soft-lit back, vignette; in linear light as ours works.
imChain() {  # picture texture output
    "$IM" -limit thread 8 "$1" -colorspace RGB \( "$2" -colorspace RGB -resize 4032x3024\! \) \
        -compose overlay -composite \
        -color-matrix "0.9 0.1 0 0 0 0.02  0.05 0.85 0.1 0 0 0.01  0 0.15 0.8 0 0 0  0 0 0 1 0 0  0 0 0 0 1 0  0 0 0 0 0 1" \
        \( +clone -blur 0x10 \) +swap -compose softlight -composite \
        -background black -vignette 0x20 -colorspace sRGB -quality 90 "$3"
}
ourProcess=$(best "$chain" "$dir/picture.jpg" "$texture" "$dir/ours.jpg")
echo "ours, whole process: ${ourProcess} ms"
ourTreat=$("$chain" --treat "$dir/picture.jpg" "$texture" 3)
echo "ours, treatment alone: ${ourTreat} ms"
imProcess=$(best imChain "$dir/picture.jpg" "$texture" "$dir/im.jpg")
echo "ImageMagick, whole process: ${imProcess} ms"
imRead=$(best "$IM" -limit thread 8 "$dir/picture.mpc" "$dir/texture.mpc" null:)
imTreat=$(( $(best imChain "$dir/picture.mpc" "$dir/texture.mpc" null:) - imRead ))
echo "ImageMagick, treatment alone: ${imTreat} ms (reading ${imRead} ms apart)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }'; }
echo "film-like chain, whole processes: ImageMagick ${imProcess} ms, ours ${ourProcess} ms: $(ratio "$imProcess" "$ourProcess")x"
echo "film-like chain, treatment alone: ImageMagick ${imTreat} ms, ours ${ourTreat} ms: $(ratio "$imTreat" "$ourTreat")x"
