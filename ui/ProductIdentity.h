#pragma once

#include "presets/PlatformFolders.h"

#include <juce_core/juce_core.h>

/*  Who the editor says it is: the product's name and version, its user guide's file name,
    and the maker's two web pages that the credit screen opens. */
namespace ProductIdentity
{
inline const juce::String productName { PlatformFolders::productFolderName };
inline const juce::String versionText { LUMENO_VERSION_STRING };
inline const juce::String userGuideFileName { productName + " User Guide.pdf" };

inline const juce::URL supportPageUrl { "https://veskaudio.example/support" };
inline const juce::URL versionHistoryPageUrl { "https://veskaudio.example/lumeno/version-history" };
} // namespace ProductIdentity
