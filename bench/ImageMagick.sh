# Sourced by the ImageMagick comparisons: the convert program, a scratch folder
# removed on exit, a resource policy that keeps 12 MP pictures in memory, and
# the best-of-three timer.
IM=${IM:-/usr/bin/convert-im6.q16}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The distribution's resource policy caps the pixel cache at 256 MiB, which
# would send these pictures to disk; our runs hold them in memory, so do these.
cat > "$dir/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="4GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="disk" value="8GiB"/>
</policymap>
POLICY
export MAGICK_CONFIGURE_PATH="$dir"

best() {  # best wall time of three runs of the command, in ms
    local best=999999999
    for _ in 1 2 3; do
        local t0 t1 ms
        t0=$(date +%s%N)
        "$@" > /dev/null
        t1=$(date +%s%N)
        ms=$(( (t1 - t0) / 1000000 ))
        (( ms < best )) && best=$ms
    done
    echo "$best"
}
