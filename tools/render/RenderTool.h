#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

/*  lumeno_render: runs a WAV file through the plug-in's processor offline and writes the
    latency-compensated result; with no input file, renders the demonstration (a generated
    phrase sung off key, and its correction in every pitch-shift mode).

    Exit codes: 0 done; 1 a file could not be read, written or rendered; 2 a bad command
    line (unknown option, missing value, parameter text unknown or out of range).

    Threads: call on the message thread, with JUCE initialised; the message loop runs
    inside while the processor is prepared and while it renders.
*/
namespace lumeno::render
{
/** Runs the tool with the arguments after the program name; returns the exit code.
    Reports go to `out`, errors to `err`. */
int runRenderTool (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);

/** The file a render writes when no output is given: beside the input, "-lumeno" added to
    its name. */
juce::File defaultOutputFor (const juce::File& input);

/** Where the demonstration goes when no --demo-dir is given: "lumeno-demo" in the working
    folder. */
juce::File defaultDemoFolder();
} // namespace lumeno::render
