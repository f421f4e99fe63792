#pragma once

#include "ArtImage.h"
#include "ResourceCode.h"

namespace artgen
{

/** What one run of the generator is given. */
struct GeneratorSettings
{
    juce::File artFolder;                   // the PNGs: product/ and framework/ below it
    juce::File codeFolder;                  // the generated namespaces
    juce::File stampFile;                   // touched last, when everything is written
    std::vector<juce::File> productFiles;   // embedded beside the product's pictures (graph presets)
    std::vector<juce::File> frameworkFiles; // embedded beside the framework's pictures (fonts, SVG)
    int threads = 4;
};

/** Draws every picture of the catalogue at 1x and 2x, writes the PNGs that changed, removes PNGs
    that no picture owns any more, and writes the two resource namespaces. */
bool generateArt (const Catalogue& catalogue, const GeneratorSettings& settings, juce::String& error);

/** The folder of a table's PNGs below the art folder. */
juce::File tableFolder (const juce::File& artFolder, Table table);

/** The namespace names and the framework's registration prefix. */
inline const char* const productNamespace = "LumenoBinaryData";
inline const char* const frameworkNamespace = "orvocoreCommonBinaryData";
inline const char* const frameworkPrefix = "orvocoreCommonBinaryData/";

} // namespace artgen
