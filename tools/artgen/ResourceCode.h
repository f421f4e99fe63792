#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace artgen
{

/** A file compiled into a resource namespace, under the name its file name gives. */
struct EmbeddedFile
{
    juce::File file;
    juce::String originalFilename;   // "knob-lg@2x.png", "Poppins-Light.ttf"
};

/** One row of a namespace's sprite layout table. */
struct LayoutRow
{
    juce::String name;               // as the registry knows it, prefix included
    int columns = 1;
    int rows = 1;
};

/** Everything one generated namespace holds. */
struct ResourceNamespace
{
    juce::String name;               // "LumenoBinaryData"
    std::vector<EmbeddedFile> files;
    std::vector<LayoutRow> layoutRows;
};

/** The resource name of a file: hyphens and "@" removed, spaces turned into underscores, the
    extension joined with an underscore ("knob-lg@2x.png" gives "knoblg2x_png"). */
juce::String resourceNameFor (const juce::String& originalFilename);

/** Writes <name>.h, <name>.cpp and <name>.S into the folder, each only when its text changed.
    The header has the shape of JUCE's binary-data generator; the bytes are pulled in by the
    assembler's .incbin, which is far quicker to build than the same bytes as C array text.
    False, with a reason, when two files share a resource name or a file cannot be read. */
bool writeResourceCode (const ResourceNamespace& space, const juce::File& folder, juce::String& error);

} // namespace artgen
