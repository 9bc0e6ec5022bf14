#!/usr/bin/env bash
# `cmake --install` of a build into an empty prefix, the prefix moved
# elsewhere, and the package used from there by a project of its own:
# quendrel-cli, its manual page, the decoder header, the version check,
# quendrel_add_sounds's rule with its dependency file, and a bank that
# settles after a touched WAV file with the Makefile and Ninja generators.
#   package_test.sh BUILD-TREE VERSION
# Exits 77 (skipped) when Ninja is not installed.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
command -v ninja >/dev/null || { echo "package_test: ninja (ninja-build) is not installed" >&2; exit 77; }

cmake --install "$build" --prefix "$work/staged" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
for file in bin/quendrel-cli share/man/man1/quendrel-cli.1 include/quendrel_decoder.h \
    include/quendrel_player.h include/quendrel_avr_pwm.h \
    share/cmake/Quendrel/QuendrelConfig.cmake share/cmake/Quendrel/QuendrelConfigVersion.cmake \
    share/cmake/Quendrel/QuendrelSounds.cmake; do
  [ -f "$prefix/$file" ] || fail "the install has no $file"
done
[ -x "$prefix/bin/quendrel-cli" ] || fail "the installed quendrel-cli is not executable"
[ "$("$prefix/bin/quendrel-cli" --version)" = "quendrel-cli $version" ] || fail "the installed quendrel-cli is not $version"
if command -v man >/dev/null; then
  [ "$(MANPATH="$prefix/share/man" man -w quendrel-cli)" = "$prefix/share/man/man1/quendrel-cli.1" ] ||
    fail "man does not find the installed page"
fi

# A project that finds the package, compiles the installed decoder header,
# runs the imported quendrel-cli in a custom command, and adds a bank.
mkdir "$work/project"
cd "$work/project"
cat >CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(UsesQuendrel C)
find_package(Quendrel 1.0 REQUIRED)
message(STATUS "Quendrel ${Quendrel_VERSION} at ${Quendrel_CLI}")
add_executable(decode decode.c)
target_link_libraries(decode PRIVATE Quendrel::decoder)
set_target_properties(decode PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_compile_options(decode PRIVATE -Wall -Wextra -pedantic -Werror)
add_custom_command(OUTPUT version.txt COMMAND Quendrel::quendrel-cli --version > version.txt VERBATIM)
add_custom_target(version ALL DEPENDS version.txt)
add_library(fw STATIC decode.c)
target_link_libraries(fw m)  # the plain form of the call, which the package must not clash with
quendrel_add_sounds(TARGET fw MANIFEST "sounds/my sounds.txt" PREFIX effects)
CMAKE
cat >decode.c <<'C'
#include <stdio.h>
#include "quendrel_decoder.h"
static const uint8_t bytes[4] = {0, 128, 255, 64};
static const struct quendrel_sound sound = {bytes, 0, 4, 4, 8000, 0, 0, 0, 1, 8, QUENDREL_PCM, 0, 0};
int main(void) {
  int16_t out[4];
  size_t n = quendrel_decode(&sound, 0, 4, out);
  printf("%u %d %d %d %d\n", (unsigned)n, out[0], out[1], out[2], out[3]);
  return 0;
}
C
mkdir sounds
echo "# no sounds yet" >"sounds/my sounds.txt"
cmake -G Ninja -S . -B build -DCMAKE_PREFIX_PATH="$prefix" >configure.log 2>&1 || { cat configure.log; fail "the project does not configure"; }
grep -q "Quendrel $version at $prefix/bin/quendrel-cli" configure.log || { cat configure.log; fail "the package is not the installed one"; }
ninja -C build decode version >build.log 2>&1 || { cat build.log; fail "the project does not build"; }
[ "$(build/decode)" = "4 -32768 0 32512 -16384" ] || fail "the installed decoder decodes $(build/decode)"
[ "$(cat build/version.txt)" = "quendrel-cli $version" ] || fail "the imported quendrel-cli is not the installed one"
# The bank's rule: the installed program on the manifest, with its dependency file.
rule=$(ninja -C build -t commands fw | grep -F -- ' bank ') || fail "no rule runs quendrel-cli bank"
for word in "$prefix/bin/quendrel-cli" "sounds/my sounds.txt" "-o" "--header" "--no-date" "--prefix effects" "--depfile"; do
  grep -qF -- "$word" <<<"$rule" || fail "the bank's rule lacks '$word': $rule"
done
grep -q '^ *depfile = ' build/build.ninja || fail "build.ninja gives the bank's rule no depfile"

# A bank that settles, with every generator: quendrel-cli run through the
# imported target (a wrapper that counts its runs stands in for it), one
# bank run after a touched WAV file and none in the builds after it; the
# package found twice.
mkdir "$work/settle"
cd "$work/settle"
cat >CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(Settles C)
find_package(Quendrel 1.0 REQUIRED)
find_package(Quendrel 1.0 REQUIRED)
set_target_properties(Quendrel::quendrel-cli PROPERTIES IMPORTED_LOCATION "${CMAKE_CURRENT_SOURCE_DIR}/counted-cli")
add_executable(fw main.c)
quendrel_add_sounds(TARGET fw MANIFEST sounds/bank.txt)
CMAKE
printf '#!/bin/sh\necho run >>"%s/runs"\nexec "%s" "$@"\n' "$work/settle" "$prefix/bin/quendrel-cli" >counted-cli
chmod +x counted-cli
printf '#include "bank.h"\nint main(void) { return QUENDREL_BANK_COUNT == 2 ? 0 : 1; }\n' >main.c
mkdir sounds
# An 8-bit mono sound of 400 frames at 8000 Hz.
{
  printf 'RIFF\xb4\x01\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00'
  printf 'data\x90\x01\x00\x00'
  head -c 400 /dev/zero | tr '\0' '\100'
} >sounds/a.wav
cp sounds/a.wav sounds/b.wav
printf 'a a.wav\nb b.wav --bits 16\n' >sounds/bank.txt
runs() { if [ -f runs ]; then wc -l <runs; else echo 0; fi; }
for generator in "Unix Makefiles" Ninja; do
  tree="build-${generator// /-}"
  cmake -G "$generator" -S . -B "$tree" -DCMAKE_PREFIX_PATH="$prefix" >"$tree.log" 2>&1 ||
    { cat "$tree.log"; fail "$generator: the project does not configure"; }
  rm -f runs
  cmake --build "$tree" >>"$tree.log" 2>&1 || { cat "$tree.log"; fail "$generator: the project does not build"; }
  [ "$(runs)" = 1 ] || fail "$generator: the first build ran the bank through Quendrel::quendrel-cli $(runs) times"
  "$tree/fw" || fail "$generator: the bank is not the manifest's"
  touch sounds/a.wav
  counts=""
  for build in 1 2 3; do
    rm -f runs
    cmake --build "$tree" >>"$tree.log" 2>&1 || { cat "$tree.log"; fail "$generator: a rebuild failed"; }
    counts="$counts $(runs)"
  done
  [ "$counts" = " 1 0 0" ] ||
    { cat "$tree.log"; fail "$generator: three builds after a touched WAV file ran the bank$counts times, not 1 0 0"; }
done
cd "$work/project"

# A version the package is not.
mkdir later
cat >later/CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(WantsLater NONE)
find_package(Quendrel 2 QUIET)
if(Quendrel_FOUND)
  message(FATAL_ERROR "version 2 accepted")
endif()
CMAKE
cmake -S later -B later/build -DCMAKE_PREFIX_PATH="$prefix" >later.log 2>&1 || { cat later.log; fail "Quendrel 2 was found"; }
echo "package_test: passed"
