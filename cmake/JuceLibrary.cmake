# Compiles the JUCE modules once into static libraries that every target links, so a
# clean build compiles JUCE once instead of once per executable.
#
# The modules are linked PRIVATE so that their sources compile here only; their include
# paths and definitions are re-exported through the INTERFACE properties below.

set(LUMENO_JUCE_MODULES
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_core
    juce::juce_data_structures
    juce::juce_dsp
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)

set(LUMENO_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    # Debian strips JUCE's bundled codecs; WAV is all the tools need.
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    # JUCE is used under its GPLv3 licence, the option under which the splash screen may be
    # left out.
    JUCER_ENABLE_GPL_MODE=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Tests pump the message loop with runDispatchLoopUntil.
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

function(lumeno_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE ${LUMENO_JUCE_MODULES} juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${name}
        PUBLIC ${LUMENO_JUCE_DEFINITIONS} ${ARG_DEFINITIONS}
        INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories(${name} SYSTEM
        INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# The product's JUCE: no plug-in hosting code goes into the plug-in.
lumeno_add_juce_library(lumeno_juce)

# A second build with JUCE's VST3 and LV2 hosting, only for the tests that load the built
# bundles the way a host does.
if(LUMENO_BUILD_PLUGIN AND LUMENO_BUILD_TESTS AND LUMENO_BUILD_HOST_TESTS)
    lumeno_add_juce_library(lumeno_juce_host DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
    # Built only when a hosting test links it.
    set_target_properties(lumeno_juce_host PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
