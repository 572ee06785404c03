#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows and packs it:
#   dist/windows/zelmana-VERSION-windows-x64.zip        unpack and double-click zelmana.exe
#   dist/windows/zelmana-VERSION-windows-x64-setup.exe  per-user installer
# The libraries are built once from the source archives in ZELMANA_WINDOWS_SOURCES
# (default ../shared/third_party/windows) into a prefix under the build folder, keyed by the
# archives' hashes and the toolchain's version; later runs build only the program.
#
# Usage: bash scripts/windows.sh [libs|program|all]   (default all)
#   ZELMANA_WINDOWS_BUILD    build folder (default build-windows)
#   ZELMANA_WINDOWS_SOURCES  folder of the source archives
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
stage=${1:-all}
case $stage in libs | program | all) ;; *)
  echo "usage: scripts/windows.sh [libs|program|all]" >&2
  exit 2
  ;;
esac

build=${ZELMANA_WINDOWS_BUILD:-$root/build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)
sources=${ZELMANA_WINDOWS_SOURCES:-$root/../shared/third_party/windows}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
cc=x86_64-w64-mingw32-gcc-posix
for tool in $cc x86_64-w64-mingw32-g++-posix cmake ninja; do
  if ! command -v "$tool" >/dev/null; then
    echo "windows: $tool is missing (bash scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

# Every archive must be there with the hash it was pinned at; a missing or changed one is named.
bad=0
while read -r sum name; do
  if [ ! -f "$sources/$name" ]; then
    echo "windows: missing source archive: $sources/$name" >&2
    bad=1
  elif [ "$(sha256sum "$sources/$name" | cut -d' ' -f1)" != "$sum" ]; then
    echo "windows: source archive changed (sha256 differs): $sources/$name" >&2
    bad=1
  fi
done <scripts/windows-sources.sha256
[ $bad -eq 0 ] || exit 1

# The prefix's key: the archives, the toolchain, and how they are built (this script's
# library part and the toolchain file).
key=$({
  cat scripts/windows-sources.sha256
  $cc --version | head -1
  sed -n '/^build_libraries()/,/^}/p' "$0"
  cat "$toolchain"
} | sha256sum | cut -c1-16)
prefix=$build/deps-$key/prefix
export ZELMANA_WINDOWS_PREFIX=$prefix
jobs=${ZELMANA_WINDOWS_JOBS:-2}

build_libraries() {
  local work=$build/deps-$key/work
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix"
  unpack() { mkdir -p "$work/$2" && tar xzf "$sources/$1" -C "$work/$2" --strip-components=1; }
  configure() { # source-dir build-dir cmake-args...
    local src=$1 out=$2
    shift 2
    cmake -S "$src" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-}" \
      -DCMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-}" "$@" >"$out.log" 2>&1 ||
      { tail -30 "$out.log" >&2; return 1; }
    cmake --build "$out" -j"$jobs" >>"$out.log" 2>&1 || { tail -30 "$out.log" >&2; return 1; }
    cmake --install "$out" >>"$out.log" 2>&1 || { tail -30 "$out.log" >&2; return 1; }
  }

  echo "windows: building zlib"
  unpack zlib-1.3.1.tar.gz zlib
  configure "$work/zlib" "$work/zlib-build"
  # Static only: the DLL and its import library go, the static archive takes the usual name.
  rm -f "$prefix/bin/libzlib.dll" "$prefix/lib/libzlib.dll.a"
  mv "$prefix/lib/libzlibstatic.a" "$prefix/lib/libz.a"

  echo "windows: building libpng"
  unpack libpng-1.6.58.tar.gz libpng
  configure "$work/libpng" "$work/libpng-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_TOOLS=OFF -DPNG_FRAMEWORK=OFF -DZLIB_ROOT="$prefix" \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

  echo "windows: building giflib"
  unpack giflib-5.2.2-aosp.tar.gz giflib
  (
    cd "$work/giflib"
    for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
      ${CMAKE_C_COMPILER_LAUNCHER:-} $cc -O2 -c "$f.c" -o "$f.o"
    done
    x86_64-w64-mingw32-gcc-ar-posix rcs "$prefix/lib/libgif.a" ./*.o
    cp gif_lib.h "$prefix/include/"
  )

  echo "windows: building FreeType"
  unpack freetype-2.13.3.tar.gz freetype
  configure "$work/freetype" "$work/freetype-build" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON

  echo "windows: building SDL2"
  unpack SDL2-2.32.10.tar.gz sdl2
  configure "$work/sdl2" "$work/sdl2-build" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

  echo "windows: building SDL2_image"
  unpack SDL2_image-2.8.12.tar.gz sdl2-image
  configure "$work/sdl2-image" "$work/sdl2-image-build" -DBUILD_SHARED_LIBS=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF

  echo "windows: building SDL2_ttf"
  unpack SDL2_ttf-2.24.0.tar.gz sdl2-ttf
  configure "$work/sdl2-ttf" "$work/sdl2-ttf-build" -DBUILD_SHARED_LIBS=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF

  # FluidSynth is LGPL: a DLL beside the program, which a player may replace. No GLib (its
  # C++11 OS layer), no drivers or file formats of its own: the program feeds its own mixer.
  echo "windows: building FluidSynth"
  unpack fluidsynth-2.5.7.tar.gz fluidsynth
  rm -rf "$work/fluidsynth/gcem"
  unpack gcem-345cf52.tar.gz fluidsynth/gcem
  patch -d "$work/fluidsynth" -p1 -s <"$sources/patches/fluidsynth-2.5.7-gcem-abs.patch"
  local off=()
  for o in alsa aufile dbus jack ladspa libinstpatch libsndfile midishare network oss dsound \
    wasapi waveout winmidi sdl3 pulseaudio pipewire readline openmp systemd ipv6; do
    off+=("-Denable-$o=OFF")
  done
  configure "$work/fluidsynth" "$work/fluidsynth-build" -DBUILD_SHARED_LIBS=ON -Dosal=cpp11 \
    "${off[@]}" -DGCEM_INCLUDE_DIR="$work/fluidsynth/gcem/include"

  rm -rf "$work"
  echo "$key" >"$prefix/.complete"
}

if [ ! -f "$prefix/.complete" ]; then
  echo "windows: building the libraries into $prefix (once for these archives and toolchain)"
  build_libraries
else
  echo "windows: libraries from $prefix"
fi
[ "$stage" = libs ] && exit 0

# ---- The program, cross-built ----
version=$(sed -n 's/^project(zelmana VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
program=$build/program
echo "windows: building zelmana $version"
cmake -S . -B "$program" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DZELMANA_WINDOWS_PREFIX="$prefix" -DZELMANA_WERROR=ON \
  -DZELMANA_BENCH=OFF -DZELMANA_TESTS="${ZELMANA_WINDOWS_TESTS:-OFF}" >"$program.log" 2>&1 ||
  { tail -30 "$program.log" >&2; exit 1; }
cmake --build "$program" -j"$jobs" || exit 1
[ "$stage" = program ] && exit 0

# ---- The sample game, generated with the host's tools as on Linux ----
host=$build/host
echo "windows: generating the sample game"
cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELMANA_TESTS=OFF \
  -DZELMANA_BENCH=OFF >"$host.log" 2>&1 || { tail -30 "$host.log" >&2; exit 1; }
cmake --build "$host" -j"$jobs" --target zelmana_sample_game >>"$host.log" 2>&1 ||
  { tail -30 "$host.log" >&2; exit 1; }

# ---- The folder a player unpacks ----
name=zelmana-$version-windows-x64
stage_dir=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage_dir"/{soundfont,fonts,licenses}
cp "$program/zelmana.exe" "$stage_dir/"
x86_64-w64-mingw32-strip "$stage_dir/zelmana.exe"
# FluidSynth as the DLL it is built as, and the compiler's runtime that it and the program use.
cp "$prefix"/bin/libfluidsynth-*.dll "$stage_dir/"
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage_dir/"
x86_64-w64-mingw32-strip "$stage_dir"/*.dll
cp -r "$host/game" "$stage_dir/game"
rm -f "$stage_dir/game/D_System" "$stage_dir/game/fontcfg.txt" "$stage_dir/game/midi/temporal.mid"
cp /usr/share/sounds/sf2/TimGM6mb.sf2 "$stage_dir/soundfont/"
cp /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf \
  /usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf "$stage_dir/fonts/"

# Every licence of what the folder holds.
licences=$stage_dir/licenses
cp LICENSE "$licences/zelmana-LICENSE.txt"
cp NOTICE "$licences/zelmana-NOTICE.txt"
take_licence() { # archive file-in-archive name
  tar xzf "$sources/$1" -O "$2" >"$licences/$3"
}
take_licence SDL2-2.32.10.tar.gz SDL2-2.32.10/LICENSE.txt SDL2-LICENSE.txt
take_licence SDL2_image-2.8.12.tar.gz SDL2_image-2.8.12/LICENSE.txt SDL2_image-LICENSE.txt
take_licence SDL2_ttf-2.24.0.tar.gz SDL2_ttf-2.24.0/LICENSE.txt SDL2_ttf-LICENSE.txt
take_licence freetype-2.13.3.tar.gz freetype-2.13.3/LICENSE.TXT FreeType-LICENSE.txt
tar xzf "$sources/freetype-2.13.3.tar.gz" -O freetype-2.13.3/docs/FTL.TXT >"$licences/FreeType-FTL.txt"
take_licence fluidsynth-2.5.7.tar.gz fluidsynth-2.5.7/LICENSE FluidSynth-LICENSE.txt
take_licence gcem-345cf52.tar.gz gcem-345cf52/LICENSE gcem-LICENSE.txt
take_licence zlib-1.3.1.tar.gz zlib-1.3.1/LICENSE zlib-LICENSE.txt
take_licence libpng-1.6.58.tar.gz libpng-1.6.58/LICENSE libpng-LICENSE.txt
take_licence giflib-5.2.2-aosp.tar.gz giflib-5.2.2-aosp/COPYING giflib-COPYING.txt
cp /usr/share/doc/timgm6mb-soundfont/copyright "$licences/TimGM6mb-copyright.txt"
cp /usr/share/doc/fonts-ipafont-gothic/copyright "$licences/IPAfont-copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/GCC-runtime-copyright.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64-winpthreads-copyright.txt"
# Windows' own text files end their lines in CR LF.
for f in "$licences"/*.txt; do sed -i 's/\r*$/\r/' "$f"; done
sed 's/\r*$/\r/' dist/windows/README.txt >"$stage_dir/README.txt"

mkdir -p dist/windows
zip_file=$root/dist/windows/$name.zip
rm -f "$zip_file"
(cd "$build/package" && zip -qr -X "$zip_file" "$name")
echo "windows: wrote dist/windows/$name.zip"

# ---- The installer ----
if ! command -v makensis >/dev/null; then
  echo "windows: makensis is missing (bash scripts/setup.sh installs nsis)" >&2
  exit 1
fi
# The uninstaller removes exactly what was installed, so saves and options stay.
uninstall_list=$build/package/uninstall.nsh
(
  cd "$stage_dir"
  find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
) >"$uninstall_list"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage_dir" \
  -DUNINSTALL_LIST="$uninstall_list" -DOUTFILE="$root/dist/windows/$name-setup.exe" \
  dist/windows/zelmana.nsi
echo "windows: wrote dist/windows/$name-setup.exe"
