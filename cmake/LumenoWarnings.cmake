# Warnings for Lumeno's own code only: JUCE's sources print dozens under GCC 12.
function(lumeno_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor -Wno-missing-field-initializers)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wshadow=compatible-local
            # GCC 12 misreads juce::ListenerList's iterator bookkeeping as a dangling pointer.
            -Wno-dangling-pointer)
    endif()
    if(LUMENO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
