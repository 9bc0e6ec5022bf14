#!/usr/bin/env bash
# `cmake --install` of a build into an empty prefix, the prefix moved
# elsewhere, and the package used from there by a project of its own:
# quendrel-cli, its manual page, the decoder header, the version check and
# quendrel_add_sounds's rule with its dependency file.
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
