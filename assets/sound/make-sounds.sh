#!/usr/bin/env bash
# Makes the stand-in music and action sounds with sox:
#   make-sounds.sh <music folder> <voice-pack folder>
# music/majiang.wav (the looped background music), dapai, qupai, xipai, zhise and tishi;
# corvel/change.wav (the bao change). Short, soft and at a modest level.
set -euo pipefail
music=$1
corvel=$2
mkdir -p "$music" "$corvel"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fmt=(-r 22050 -c 1 -b 16)
export SOX_OPTS=-V1  # errors only

# A plucked note: name, length in seconds, output.
note() { sox -n "${fmt[@]}" "$3" synth "$2" pluck "$1" fade 0 "$2" "$(awk "BEGIN { print $2 * 0.8 }")" gain -4; }
rest() { sox -n "${fmt[@]}" "$2" trim 0 "$1"; }

# The music: a pentatonic tune over a soft pad, eight bars, made to loop without a seam
# (it starts and ends on the tonic at the same level).
tune=(G4 A4 C5 D5 E5 D5 C5 A4  G4 A4 C5 A4 G4 E4 D4 -  E4 G4 A4 C5 D5 C5 A4 G4  A4 C5 D5 E5 D5 C5 A4 G4)
parts=()
i=0
for n in "${tune[@]}"; do
  f=$work/n$i.wav
  if [ "$n" = - ]; then rest 0.36 "$f"; else note "$n" 0.36 "$f"; fi
  parts+=("$f")
  i=$((i + 1))
done
sox "${parts[@]}" "$work/melody.wav"
len=$(soxi -D "$work/melody.wav")
sox -n "${fmt[@]}" "$work/pad.wav" synth "$len" sine C3 sine G3 sine E4 tremolo 0.25 40 gain -22 fade q 0.5 "$len" 0.5
sox -m "$work/melody.wav" "$work/pad.wav" "$work/mix.wav"
sox "$work/mix.wav" "$music/majiang.wav" reverb 30 50 60 gain -n -8 trim 0 "$len"

# A tile laid on the table: a short woody knock.
sox -n "${fmt[@]}" "$work/knock1.wav" synth 0.07 sine 700 fade q 0.002 0.07 0.065
sox -n "${fmt[@]}" "$work/knock2.wav" synth 0.07 pinknoise fade q 0.001 0.07 0.068 highpass 1500 gain -10
sox -m "$work/knock1.wav" "$work/knock2.wav" "$music/dapai.wav" gain -n -3

# Tiles taken from the wall: two light clicks.
sox -n "${fmt[@]}" "$work/click.wav" synth 0.05 sine 1100 fade q 0.001 0.05 0.048 gain -6
rest 0.06 "$work/gap.wav"
sox "$work/click.wav" "$work/gap.wav" "$work/click.wav" "$music/qupai.wav" gain -n -4

# The wall being built: a rustle of tiles, a second and a half.
sox -n "${fmt[@]}" "$music/xipai.wav" synth 1.5 pinknoise band 2500 1200 tremolo 11 80 fade q 0.15 1.5 0.4 gain -n -8

# The dice: a handful of clicks that slow down.
parts=()
for gap in 0.04 0.05 0.06 0.08 0.1 0.13 0.17; do
  sox -n "${fmt[@]}" "$work/d$gap.wav" synth 0.03 sine 1800 fade q 0.001 0.03 0.028 pad 0 "$gap"
  parts+=("$work/d$gap.wav")
done
sox "${parts[@]}" "$music/zhise.wav" gain -n -5

# The countdown warning: two soft tones.
sox -n "${fmt[@]}" "$work/t1.wav" synth 0.18 sine 880 fade q 0.01 0.18 0.08
sox -n "${fmt[@]}" "$work/t2.wav" synth 0.25 sine 660 fade q 0.01 0.25 0.12
sox "$work/t1.wav" "$work/t2.wav" "$music/tishi.wav" gain -n -6

# The bao change: a rising three-note chime.
note C5 0.5 "$work/c1.wav"; note E5 0.5 "$work/c2.wav"; note G5 0.9 "$work/c3.wav"
sox "$work/c1.wav" "$work/c2.wav" "$work/c3.wav" "$work/chime.wav" trim 0 1.2
sox "$work/chime.wav" "$corvel/change.wav" reverb 40 gain -n -4
