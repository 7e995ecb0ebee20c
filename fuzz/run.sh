#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one fuzz target for a given time: fuzz/run.sh TARGET SECONDS
# TARGET is NAME of any fuzz/NAME_fuzz.cpp (data_reader, config_reader,
# config_lines, contours, ...). The targets are
# built with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/. New inputs go to build-fuzz/corpus/TARGET (the seeds of
# fuzz/corpus/TARGET are read, never written); a crashing input is saved in
# build-fuzz/findings/. It runs in one process on one core.
set -euo pipefail
if (($# != 2)); then
  echo "usage: $0 TARGET SECONDS (TARGET: $(cd "$(dirname "$0")" && ls *_fuzz.cpp | sed 's/_fuzz.cpp//' | paste -sd'|'))" >&2
  exit 2
fi
TARGET=$1
SECONDS_TO_RUN=$2
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build-fuzz"
CXX_BIN=${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++)}
SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=float-cast-overflow"

# FUZZ_NO_BUILD=1: the targets are built already (scripts/fuzz builds them
# all at once and runs several of these side by side).
if [[ "${FUZZ_NO_BUILD:-0}" != 1 ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$CXX_BIN" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $SAN" \
    -DGRIDTINT_FUZZ=ON -DGRIDTINT_QT=OFF -DGRIDTINT_TESTS=OFF -DGRIDTINT_BENCH=OFF -DGRIDTINT_WERROR=ON >/dev/null
  cmake --build "$BUILD" -t "fuzz_$TARGET" -j "${JOBS:-1}"
fi

mkdir -p "$BUILD/corpus/$TARGET" "$BUILD/findings"
cd "$BUILD/findings"
# The inputs pass through a file, in a folder of this run's own (in memory
# where possible, which keeps that cheap), removed at the end.
SHM=/dev/shm
[[ -d $SHM && -w $SHM ]] || SHM=${TMPDIR:-/tmp}
TMPDIR=$(mktemp -d "$SHM/gridtint-fuzz.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
"$BUILD/fuzz/fuzz_$TARGET" -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 \
  -max_len=65536 -rss_limit_mb=2048 -artifact_prefix="$BUILD/findings/$TARGET-" \
  "$BUILD/corpus/$TARGET" $([[ -d "$ROOT/fuzz/corpus/$TARGET" ]] && echo "$ROOT/fuzz/corpus/$TARGET")
