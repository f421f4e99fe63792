# The LV2 target compiles a copy of JUCE 7.0.5's LV2 wrapper with three small changes; JUCE
# itself stays Debian's. The wrapper tells the host a parameter's value only when the
# processor changes it, so a host that keeps no values of its own shows every parameter at
# 0 until it is touched; and it writes an enumeration's scale points as normalised values
# against the parameter's own range. The processor cannot ask the wrapper to announce a
# value without calling every parameter listener, and the product's listeners act on such
# a call (a mode change fades the output), so the change lives in the wrapper:
#
#   1. activate() marks every parameter as changed: the next run() sends them all as
#      patch:Set events on the output port, with the values the processor holds then.
#   2. A state restore (full state or program) does the same.
#   3. The scale points of dsp.ttl carry values in the parameter's own range.
#
# Each change replaces one exact piece of the original; a JUCE whose source differs stops
# the configuration here rather than building an unpatched wrapper.

# Replaces the one occurrence of `from` in the variable named `text_var` with `to`.
function(lumeno_replace_once text_var from to)
    string(FIND "${${text_var}}" "${from}" first)
    string(FIND "${${text_var}}" "${from}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's LV2 wrapper no longer holds, once, the text that "
                            "cmake/Lv2Wrapper.cmake replaces:\n${from}")
    endif()

    string(REPLACE "${from}" "${to}" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

function(lumeno_patch_lv2_wrapper)
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original "${module_path}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
    set(patched "${CMAKE_BINARY_DIR}/lv2_wrapper/juce_LV2_Client.cpp")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")

    file(READ "${original}" text)
    # Debian's copy has Windows line ends.
    string(REPLACE "\r\n" "\n" text "${text}")

    # 1 and 2: a way to mark every parameter, beside the wrapper's own change flags.
    lumeno_replace_once(text
        "    struct Options\n    {\n"
        "    /*  Lumeno: the host learns every value after activation and after a restore, not only\n        those that the processor changes later. Any thread: the flags are atomic. */\n    void markAllChanged() noexcept\n    {\n        for (size_t index = 0; index < indexToUridMap.size(); ++index)\n            if (auto* param = legacyParameters.getParamForIndex ((int) index))\n                stateCache.setValueAndBits (index, param->getValue(), newClientValue);\n    }\n\n    struct Options\n    {\n")
    lumeno_replace_once(text
        "    void activate() {}\n"
        "    void activate() { parameters.markAllChanged(); }\n")
    lumeno_replace_once(text
        "            processor->setCurrentProgram (programIndex);\n"
        "            processor->setCurrentProgram (programIndex);\n            parameters.markAllChanged();\n")
    lumeno_replace_once(text
        "        processor->setStateInformation (block.getData(), (int) block.getSize());\n"
        "        processor->setStateInformation (block.getData(), (int) block.getSize());\n        parameters.markAllChanged();\n")
    # 3: the scale point's value in the units of lv2:minimum, lv2:maximum and lv2:default.
    lumeno_replace_once(text
        "\"\\t\\trdf:value \" << value << \" ;\\n\"\n"
        "\"\\t\\trdf:value \" << [&]\n                          {\n                              if (auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param))\n                                  return ranged->convertFrom0to1 (value);\n\n                              return value;\n                          }() << \" ;\\n\"\n")

    # Written only when it changes, so that a new configuration rebuilds nothing.
    set(previous "")

    if(EXISTS "${patched}")
        file(READ "${patched}" previous)
    endif()

    if(NOT previous STREQUAL text)
        file(WRITE "${patched}" "${text}")
    endif()

    get_target_property(sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list(FILTER sources EXCLUDE REGEX "/juce_audio_plugin_client_LV2\\.cpp$")
    list(APPEND sources "${patched}")
    set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()

lumeno_patch_lv2_wrapper()
