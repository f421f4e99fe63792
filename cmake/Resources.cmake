# The embedded resources, in two namespaces shaped like JUCE's binary data:
#   LumenoBinaryData (LumenoBinaryData.h): the product editor's pictures and the graph presets
#   orvocoreCommonBinaryData (orvocoreCommonBinaryData.h): the toolkit's pictures, the fonts
#       and one SVG
# each with its sprite layout table. The pictures are drawn at build time by lumeno_artgen
# (tools/artgen) into <build>/art; the tool also writes the namespaces' code into
# <build>/resource-code, where an assembler .incbin pulls the bytes in (quick to build, unlike
# megabytes of C array text). The tool runs again only when it or an embedded file changed,
# and rewrites only what changed, so a no-op build compiles nothing.
enable_language(ASM)

set(LUMENO_ART_DIR "${CMAKE_BINARY_DIR}/art")
set(LUMENO_RESOURCE_CODE_DIR "${CMAKE_BINARY_DIR}/resource-code")
set(LUMENO_ART_STAMP "${LUMENO_ART_DIR}/artgen.stamp")
set(LUMENO_FONT_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts")

file(GLOB LUMENO_GRAPH_PRESETS CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.xml")
list(SORT LUMENO_GRAPH_PRESETS)
set(LUMENO_FRAMEWORK_FILES
    "${LUMENO_FONT_DIR}/Poppins-Light.ttf"
    "${LUMENO_FONT_DIR}/Poppins-Regular.ttf"
    "${LUMENO_FONT_DIR}/Poppins-Italic.ttf"
    "${LUMENO_FONT_DIR}/Poppins-Medium.ttf"
    "${LUMENO_FONT_DIR}/Poppins-SemiBold.ttf"
    "${LUMENO_FONT_DIR}/Poppins-Bold.ttf"
    "${LUMENO_FONT_DIR}/Poppins-ExtraLight.ttf"
    "${LUMENO_FONT_DIR}/Electrolize-Regular.ttf"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/power-icon.svg")

set(LUMENO_RESOURCE_SOURCES)
foreach(space LumenoBinaryData orvocoreCommonBinaryData)
    list(APPEND LUMENO_RESOURCE_SOURCES
        "${LUMENO_RESOURCE_CODE_DIR}/${space}.cpp"
        "${LUMENO_RESOURCE_CODE_DIR}/${space}.S")
    list(APPEND LUMENO_RESOURCE_HEADERS "${LUMENO_RESOURCE_CODE_DIR}/${space}.h")
endforeach()

set(LUMENO_ARTGEN_FILE_ARGUMENTS)
foreach(file IN LISTS LUMENO_GRAPH_PRESETS)
    list(APPEND LUMENO_ARTGEN_FILE_ARGUMENTS --product-file "${file}")
endforeach()
foreach(file IN LISTS LUMENO_FRAMEWORK_FILES)
    list(APPEND LUMENO_ARTGEN_FILE_ARGUMENTS --framework-file "${file}")
endforeach()

# The stamp is the command's output; the generated code is a by-product that the tool rewrites
# only when its text changes (each .S carries a checksum of every file it includes).
add_custom_command(
    OUTPUT "${LUMENO_ART_STAMP}"
    BYPRODUCTS ${LUMENO_RESOURCE_SOURCES} ${LUMENO_RESOURCE_HEADERS}
    COMMAND lumeno_artgen generate
        --fonts "${LUMENO_FONT_DIR}"
        --art "${LUMENO_ART_DIR}"
        --code "${LUMENO_RESOURCE_CODE_DIR}"
        --stamp "${LUMENO_ART_STAMP}"
        --threads 4
        ${LUMENO_ARTGEN_FILE_ARGUMENTS}
    DEPENDS lumeno_artgen ${LUMENO_GRAPH_PRESETS} ${LUMENO_FRAMEWORK_FILES}
    COMMENT "Drawing the interface art and writing the resource namespaces"
    VERBATIM)

# Code that includes the generated headers compiles only after they are written.
add_custom_target(lumeno_resource_code DEPENDS "${LUMENO_ART_STAMP}")

add_library(lumeno_resources STATIC ${LUMENO_RESOURCE_SOURCES} ${LUMENO_RESOURCE_HEADERS})
target_include_directories(lumeno_resources PUBLIC
    "${LUMENO_RESOURCE_CODE_DIR}"
    # resources/SpriteLayoutRow.h
    "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_options(lumeno_resources PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Werror>)
set_target_properties(lumeno_resources PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
target_link_libraries(lumeno_core PUBLIC lumeno_resources)
add_dependencies(lumeno_resources lumeno_resource_code)
add_dependencies(lumeno_core lumeno_resource_code)
target_compile_definitions(lumeno_core PUBLIC LUMENO_HAS_RESOURCES=1)

# The art for review: <build>/docs/art-gallery.png and the composed editor previews.
add_custom_target(lumeno_art_gallery
    COMMAND lumeno_artgen gallery --fonts "${LUMENO_FONT_DIR}" --art "${LUMENO_ART_DIR}" --out "${CMAKE_BINARY_DIR}/docs"
    DEPENDS "${LUMENO_ART_STAMP}"
    COMMENT "Composing the art gallery in ${CMAKE_BINARY_DIR}/docs"
    VERBATIM)
