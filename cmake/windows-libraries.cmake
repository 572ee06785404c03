# The libraries of the Windows build, cross-built by scripts/windows.sh into the prefix the
# toolchain file searches. All static but FluidSynth, a DLL beside the program (LGPL: a player
# may replace it).
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
# SDL2_image's package asks for libjpeg whenever JPEG is on, although its stb backend decodes
# JPEG itself and links no libjpeg: an empty stand-in answers the question.
add_library(JPEG::JPEG INTERFACE IMPORTED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(FluidSynth CONFIG REQUIRED)
# The program has its own main(); SDL's would only convert the arguments, which the platform
# reads itself.
add_compile_definitions(SDL_MAIN_HANDLED)
# UTF-16 "W" functions are the only ones the platform calls.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
set(ZELMANA_PLATFORM_LIBRARIES SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static
                               SDL2::SDL2-static FluidSynth::libfluidsynth PNG::PNG GIF::GIF
                               shell32 ole32)
