# The files of the build-time tools, relative to the source root. Read by resources/CMakeLists.txt
# and by the host tools' own project (resources/tools), so both build the same generator.
set(TC_GENERATOR_SOURCES
  resources/generator/encoders.cpp
  resources/generator/main.cpp
  resources/generator/palettes.cpp
  resources/generator/pictures.cpp
  resources/generator/setups.cpp
  resources/generator/textures.cpp)
# The icon converter: built only for the build machine of a cross build (the Windows icon).
set(TC_ICON_TOOL_SOURCES
  resources/tools/xpm_to_ico.cpp)

if(COMMAND tc_claim_sources)
  tc_claim_sources("generate_embedded" ${TC_GENERATOR_SOURCES})
  tc_claim_sources("xpm_to_ico (the cross build's host tools)" ${TC_ICON_TOOL_SOURCES})
endif()
