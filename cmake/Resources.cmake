# Graph presets, images and fonts compiled into the product as named resources
# (the BinaryData namespace). Built only once resources exist.
file(GLOB_RECURSE LUMENO_RESOURCE_FILES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.xml"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.ttf")

if(LUMENO_RESOURCE_FILES)
    juce_add_binary_data(lumeno_resources
        NAMESPACE LumenoBinaryData
        HEADER_NAME LumenoBinaryData.h
        SOURCES ${LUMENO_RESOURCE_FILES})
    set_target_properties(lumeno_resources PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
    target_link_libraries(lumeno_core PUBLIC lumeno_resources)
    target_compile_definitions(lumeno_core PUBLIC LUMENO_HAS_RESOURCES=1)
endif()
